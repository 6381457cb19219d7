/*
 * Runs float samples through libvorbis and collects the result as Ogg pages in memory. The three
 * header packets go out first; audio then passes from analysis buffer to block, to bitrate
 * manager, to packet, to page, and finished pages are appended to one byte vector.
 */
#include "OggEncoder.h"

#include <stdexcept>

#include <vorbis/vorbisenc.h>

std::vector<uint8_t> OggEncoder::encode(const std::vector<float>& interleaved, int channels, int rate, float quality,
                                        int serial) {
    std::vector<uint8_t> out;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, rate, quality) != 0) throw std::runtime_error("vorbis setup failed");
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, serial);

    auto append = [&](const ogg_page& og) {
        out.insert(out.end(), og.header, og.header + og.header_len);
        out.insert(out.end(), og.body, og.body + og.body_len);
    };
    ogg_packet header, headerComm, headerCode;
    vorbis_analysis_headerout(&vd, &vc, &header, &headerComm, &headerCode);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &headerComm);
    ogg_stream_packetin(&os, &headerCode);
    // Flush closes the header pages even when they are not full, because Vorbis in Ogg needs audio
    // to begin on a fresh page.
    ogg_page og;
    while (ogg_stream_flush(&os, &og) != 0) append(og);

    // Whole frames only: 7 samples in 2 channels give 3 frames, and the odd sample is dropped.
    const long frames = static_cast<long>(interleaved.size()) / channels;
    const long chunk = 4096;
    long pos = 0;
    bool eos = false;
    while (!eos) {
        // 10000 frames are taken as 4096, 4096, 1808 and then 0.
        long n = std::min(chunk, frames - pos);
        if (n > 0) {
            float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            for (long i = 0; i < n; ++i)
                for (int c = 0; c < channels; ++c)
                    buf[c][i] = interleaved[static_cast<size_t>((pos + i) * channels + c)];
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
            pos += n;
        } else {
            // A zero count tells libvorbis the input has ended, so it can mark the last packet.
            vorbis_analysis_wrote(&vd, 0);
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            // No packet is asked for here, since the bitrate manager hands them out below.
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og) != 0) {
                    append(og);
                    if (ogg_page_eos(&og)) eos = true;
                }
            }
        }
        if (n <= 0 && !eos) {
            // All samples written and the encoder drained without an end page: flush what remains.
            while (ogg_stream_flush(&os, &og) != 0) {
                append(og);
                if (ogg_page_eos(&og)) eos = true;
            }
            eos = true;
        }
    }
    // The block goes before the DSP state it was made from, and the info struct goes last.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}
