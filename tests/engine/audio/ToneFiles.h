#pragma once

#include "audio/AudioDecoder.h"

#include <string>

// Test sounds made on the spot: a sine tone, written as WAV or as Ogg Vorbis.
PcmData sineTone(double seconds, double frequency, int sampleRate, int channels, double amplitude = 0.5);
void writeWav(const std::string& path, const PcmData& pcm);
void writeOgg(const std::string& path, const PcmData& pcm);
// A fresh empty folder under the system's temporary folder.
std::string makeTempDir(const std::string& tag);
