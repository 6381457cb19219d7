#pragma once

#include <string>

// The bytes of an Ogg Vorbis stream of `seconds` of silence, made in a moment whatever its length:
// a second of silence is encoded once and its steady packets repeated, as an encoder would give
// them for a long silence. For tests of sounds whose decoded samples are large.
std::string longSilentOgg(double seconds, int sampleRate = 44100, int channels = 2);
