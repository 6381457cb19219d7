#pragma once

#include "flixel/shaders/FlxGraphicsShader.h"

#include <memory>

// The wave distortion on the GPU: the picture is sampled at coordinates moved by a sine wave of
// the pattern `effectType`, with `uTime`, `uSpeed`, `uFrequency` and `uWaveAmplitude` uniforms.
class WiggleShader : public FlxGraphicsShader, public std::enable_shared_from_this<WiggleShader> {
public:
    WiggleShader();

    static const char* const FRAGMENT_SOURCE;
};
