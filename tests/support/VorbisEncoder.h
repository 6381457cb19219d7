#pragma once

#include <vorbis/vorbisenc.h>

#include <string>

// An Ogg Vorbis encoder for test sounds, its stream's bytes kept in memory. Made, it has already
// written the pages of the three header packets; the caller feeds samples, takes the packets out
// and puts them into the stream as it likes (a maker of long files repeats some).
class VorbisEncoder {
public:
    VorbisEncoder(int channels, int sampleRate, float quality, int serial);
    ~VorbisEncoder();
    VorbisEncoder(const VorbisEncoder&) = delete;
    VorbisEncoder& operator=(const VorbisEncoder&) = delete;

    // Room for `frames` frames of samples, one array per channel; `wrote` hands them over
    // (zero frames ends the input).
    float** buffer(int frames) { return vorbis_analysis_buffer(&dsp_, frames); }
    void wrote(int frames) { vorbis_analysis_wrote(&dsp_, frames); }

    // Hands `take` each packet the samples so far have made.
    template <class Take> void takePackets(Take take) {
        while (vorbis_analysis_blockout(&dsp_, &block_) == 1) {
            vorbis_analysis(&block_, nullptr);
            vorbis_bitrate_addblock(&block_);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&dsp_, &op)) take(op);
        }
    }

    void put(ogg_packet& packet) { ogg_stream_packetin(&stream_, &packet); }
    // Appends the pages that are full, or with `flush` every page that holds a packet.
    void writePages(bool flush);
    const std::string& bytes() const { return bytes_; }

private:
    vorbis_info info_;
    vorbis_comment comment_;
    vorbis_dsp_state dsp_;
    vorbis_block block_;
    ogg_stream_state stream_;
    std::string bytes_;
};
