#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The pixels of a rendered text: RGBA8, straight (not premultiplied) alpha, top row first.
struct TextImage {
	int width = 0;
	int height = 0;
	std::vector<uint8_t> rgba;

	// 0xAARRGGBB; transparent black outside the image.
	uint32_t pixel(int x, int y) const
	{
		if (x < 0 || y < 0 || x >= width || y >= height)
			return 0;
		const uint8_t* p = rgba.data() + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
		return (uint32_t(p[3]) << 24) | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | uint32_t(p[2]);
	}
};
