#include "support/LongSilence.h"

#include <vorbis/vorbisenc.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace {

struct Packet {
    std::vector<unsigned char> bytes;
    ogg_int64_t granule = 0;
};

void writePages(ogg_stream_state& os, std::string& out, bool flush) {
    ogg_page og;
    while (flush ? ogg_stream_flush(&os, &og) != 0 : ogg_stream_pageout(&os, &og) != 0) {
        out.append(reinterpret_cast<const char*>(og.header), size_t(og.header_len));
        out.append(reinterpret_cast<const char*>(og.body), size_t(og.body_len));
    }
}

void put(ogg_stream_state& os, const Packet& packet, ogg_int64_t granule, ogg_int64_t number, bool last) {
    ogg_packet op{};
    op.packet = const_cast<unsigned char*>(packet.bytes.data());
    op.bytes = long(packet.bytes.size());
    op.granulepos = granule;
    op.packetno = number;
    op.e_o_s = last ? 1 : 0;
    ogg_stream_packetin(&os, &op);
}

}  // namespace

std::string longSilentOgg(double seconds, int sampleRate, int channels) {
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, sampleRate, 0.0f) != 0)
        throw std::runtime_error("vorbis encoder refused the format");
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 4242);
    ogg_packet header, comm, code;
    vorbis_analysis_headerout(&vd, &vc, &header, &comm, &code);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comm);
    ogg_stream_packetin(&os, &code);
    std::string out;
    writePages(os, out, true);

    // Two seconds of silence, kept as packets.
    std::vector<Packet> packets;
    for (int at = 0; at < 2 * sampleRate; at += 1024) {
        float** buffer = vorbis_analysis_buffer(&vd, 1024);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < 1024; ++i) buffer[c][i] = 0.0f;
        vorbis_analysis_wrote(&vd, 1024);
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op))
                packets.push_back({std::vector<unsigned char>(op.packet, op.packet + op.bytes), op.granulepos});
        }
    }
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    // Past the start every block is a long one, so the middle packets follow one another (and
    // themselves) alike, each adding the same samples.
    const size_t from = packets.size() / 3, to = 2 * packets.size() / 3;
    if (to - from < 2) throw std::runtime_error("too few packets");
    const ogg_int64_t step = packets[from + 1].granule - packets[from].granule;
    const auto total = ogg_int64_t(seconds * sampleRate);
    ogg_int64_t number = 3;
    for (size_t i = 0; i < from; ++i) put(os, packets[i], packets[i].granule, number++, false);
    ogg_int64_t granule = packets[from - 1].granule;
    for (size_t i = from; granule + step < total; i = i + 1 < to ? i + 1 : from) {
        granule += step;
        put(os, packets[i], granule, number++, granule + step >= total);
        writePages(os, out, false);
    }
    writePages(os, out, true);
    ogg_stream_clear(&os);
    return out;
}
