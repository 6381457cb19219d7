/*
 * Sets up the libvorbis and libogg states in the order they depend on one another, and collects
 * finished pages as bytes.
 */
#include "support/VorbisEncoder.h"

#include <stdexcept>

VorbisEncoder::VorbisEncoder(int channels, int sampleRate, float quality, int serial) {
    vorbis_info_init(&info_);
    if (vorbis_encode_init_vbr(&info_, channels, sampleRate, quality) != 0) {
        // The destructor does not run when a constructor throws, so this is cleared by hand.
        vorbis_info_clear(&info_);
        throw std::runtime_error("vorbis encoder refused the format");
    }
    vorbis_comment_init(&comment_);
    vorbis_analysis_init(&dsp_, &info_);
    vorbis_block_init(&dsp_, &block_);
    ogg_stream_init(&stream_, serial);
    ogg_packet header, comm, code;
    vorbis_analysis_headerout(&dsp_, &comment_, &header, &comm, &code);
    put(header);
    put(comm);
    put(code);
    // Flushed so that the audio packets begin on a new page, as Ogg Vorbis requires.
    writePages(true);
}

VorbisEncoder::~VorbisEncoder() {
    // Released in reverse order of setup, since the later states refer to the earlier ones.
    ogg_stream_clear(&stream_);
    vorbis_block_clear(&block_);
    vorbis_dsp_clear(&dsp_);
    vorbis_comment_clear(&comment_);
    vorbis_info_clear(&info_);
}

void VorbisEncoder::writePages(bool flush) {
    ogg_page og;
    while (flush ? ogg_stream_flush(&stream_, &og) != 0 : ogg_stream_pageout(&stream_, &og) != 0) {
        bytes_.append(reinterpret_cast<const char*>(og.header), size_t(og.header_len));
        bytes_.append(reinterpret_cast<const char*>(og.body), size_t(og.body_len));
    }
}
