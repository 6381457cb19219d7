#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The bytes of a PNG of w x h pixels given as straight 0xAARRGGBB, row by row.
std::string pngBytes(int w, int h, const std::vector<uint32_t>& argb);
// A PNG of one colour.
std::string solidPng(int w, int h, uint32_t argb);
