/*
 * Encodes two seconds of silence, then reaches the wanted length by putting copies of the middle
 * packets in again and again. The opening packets keep their own granule positions; the repeated
 * ones get positions that grow by a fixed step. The pages are flushed at the end, so the returned
 * bytes hold every packet put in.
 */
#include "support/LongSilence.h"

#include "support/VorbisEncoder.h"

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace {

struct Packet {
    std::vector<unsigned char> bytes;
    ogg_int64_t granule = 0;
};

void put(VorbisEncoder& encoder, const Packet& packet, ogg_int64_t granule, ogg_int64_t number, bool last) {
    ogg_packet op{};
    op.packet = const_cast<unsigned char*>(packet.bytes.data());
    op.bytes = long(packet.bytes.size());
    op.granulepos = granule;
    op.packetno = number;
    op.e_o_s = last ? 1 : 0;
    encoder.put(op);
}

}  // namespace

std::string longSilentOgg(double seconds, int sampleRate, int channels) {
    VorbisEncoder encoder(channels, sampleRate, 0.0f, 4242);

    // Two seconds of silence, kept as packets.
    std::vector<Packet> packets;
    for (int at = 0; at < 2 * sampleRate; at += 1024) {
        float** buffer = encoder.buffer(1024);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < 1024; ++i) buffer[c][i] = 0.0f;
        encoder.wrote(1024);
        // The encoder reuses the memory behind a packet, so its bytes are copied here.
        encoder.takePackets([&](const ogg_packet& op) {
            packets.push_back({std::vector<unsigned char>(op.packet, op.packet + op.bytes), op.granulepos});
        });
    }
    // Past the start every block is a long one, so the middle packets follow one another (and
    // themselves) alike, each adding the same samples.
    const size_t from = packets.size() / 3, to = 2 * packets.size() / 3;
    if (to - from < 2) throw std::runtime_error("too few packets");
    const ogg_int64_t step = packets[from + 1].granule - packets[from].granule;
    const auto total = ogg_int64_t(seconds * sampleRate);
    // Numbers 0 to 2 belong to the three header packets.
    ogg_int64_t number = 3;
    for (size_t i = 0; i < from; ++i) put(encoder, packets[i], packets[i].granule, number++, false);
    ogg_int64_t granule = packets[from - 1].granule;
    // Stops short of the total: from granule 10000 with step 1024 and total 12100, packets end at
    // 11024 and 12048, and the second carries the end mark.
    for (size_t i = from; granule + step < total; i = i + 1 < to ? i + 1 : from) {
        granule += step;
        put(encoder, packets[i], granule, number++, granule + step >= total);
        encoder.writePages(false);
    }
    encoder.writePages(true);
    return encoder.bytes();
}
