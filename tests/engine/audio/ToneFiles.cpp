#include "ToneFiles.h"

#include "support/WavBytes.h"

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

PcmData sineTone(double seconds, double frequency, int sampleRate, int channels, double amplitude) {
    PcmData pcm;
    pcm.channels = channels;
    pcm.sampleRate = sampleRate;
    auto frames = static_cast<std::size_t>(std::llround(seconds * sampleRate));
    pcm.samples.resize(frames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < frames; ++i) {
        double v = amplitude * std::sin(2.0 * M_PI * frequency * static_cast<double>(i) / sampleRate);
        for (int c = 0; c < channels; ++c)
            pcm.samples[i * channels + c] = static_cast<std::int16_t>(std::lround(v * 32767.0));
    }
    return pcm;
}

void writeWav(const std::string& path, const PcmData& pcm) {
    std::ofstream(path, std::ios::binary)
        << wavBytes(pcm.samples, pcm.channels, static_cast<std::uint32_t>(pcm.sampleRate));
}

void writeOgg(const std::string& path, const PcmData& pcm) {
    std::ofstream out(path, std::ios::binary);
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, pcm.channels, pcm.sampleRate, 0.4f) != 0)
        throw std::runtime_error("vorbis encoder refused the format");
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 12345);
    ogg_packet header, comm, code;
    vorbis_analysis_headerout(&vd, &vc, &header, &comm, &code);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comm);
    ogg_stream_packetin(&os, &code);
    ogg_page og;
    while (ogg_stream_flush(&os, &og) != 0) {
        out.write(reinterpret_cast<char*>(og.header), og.header_len);
        out.write(reinterpret_cast<char*>(og.body), og.body_len);
    }
    auto pump = [&] {
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og) != 0) {
                    out.write(reinterpret_cast<char*>(og.header), og.header_len);
                    out.write(reinterpret_cast<char*>(og.body), og.body_len);
                }
            }
        }
    };
    const std::int64_t frames = pcm.frames();
    const std::int64_t chunk = 4096;
    for (std::int64_t at = 0; at < frames; at += chunk) {
        std::int64_t n = std::min(chunk, frames - at);
        float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
        for (std::int64_t i = 0; i < n; ++i)
            for (int c = 0; c < pcm.channels; ++c) buf[c][i] = pcm.samples[(at + i) * pcm.channels + c] / 32768.0f;
        vorbis_analysis_wrote(&vd, static_cast<int>(n));
        pump();
    }
    vorbis_analysis_wrote(&vd, 0);
    pump();
    while (ogg_stream_flush(&os, &og) != 0) {
        out.write(reinterpret_cast<char*>(og.header), og.header_len);
        out.write(reinterpret_cast<char*>(og.body), og.body_len);
    }
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
}

std::string makeTempDir(const std::string& tag) {
    std::random_device rd;
    auto dir = std::filesystem::temp_directory_path() / ("grimtune-" + tag + "-" + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    return dir.string();
}
