// The one translation unit holding the stb_image and stb_image_write implementations.
#include <zlib.h>

#include <cstdlib>

namespace {

// PNG data is deflated by zlib rather than by stb_image_write's own compressor, whose
// arithmetic the undefined-behaviour sanitizer has flagged on a nearly blank picture.
unsigned char* zlibCompress(unsigned char* data, int dataLength, int* outLength, int quality) {
    if (data == nullptr || dataLength < 0 || outLength == nullptr) return nullptr;
    uLongf size = compressBound(static_cast<uLong>(dataLength));
    auto* out = static_cast<unsigned char*>(std::malloc(size));
    if (out == nullptr) return nullptr;
    int level = quality < 1 ? Z_DEFAULT_COMPRESSION : (quality > 9 ? 9 : quality);
    if (compress2(out, &size, data, static_cast<uLong>(dataLength), level) != Z_OK) {
        std::free(out);
        return nullptr;
    }
    *outLength = static_cast<int>(size);
    return out;
}

}  // namespace

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#endif
// The game reads PNG only; the other decoders are left out so that a mod's file with
// another format's magic never reaches parsers we do not need (stb's PNM header reader
// overflows a signed int on a long run of digits).
#define STBI_ONLY_PNG
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBIW_ZLIB_COMPRESS zlibCompress
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
