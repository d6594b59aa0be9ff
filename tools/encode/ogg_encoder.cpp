/*
 * Turns float samples, one vector per channel, into a complete Ogg Vorbis stream held in memory.
 * Samples go through the Vorbis analysis state in blocks, the resulting packets go into an Ogg
 * stream, and finished pages are appended to the returned bytes. The mono form wraps its samples
 * as a single channel and takes the same path. An empty result means that the input or the
 * settings were refused.
 */
#include "encode/ogg_encoder.h"

#include <algorithm>

#include <vorbis/vorbisenc.h>

// The encoder library keeps one block of its set-up for six channels (five-one) after
// vorbis_info_clear; the leak checker of sanitized builds is told so, since it is not
// this program's to free.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:vorbis_encode_setup_init\n";
}

namespace tv::tools {

std::vector<uint8_t> EncodeOggVorbisMono(const std::vector<float>& pcm, int rate, float quality, int serial)
{
    return EncodeOggVorbis({pcm}, rate, quality, serial);
}

std::vector<uint8_t> EncodeOggVorbis(const std::vector<std::vector<float>>& channels, int rate, float quality,
                                     int serial)
{
    std::vector<uint8_t> out;
    if (channels.empty()) return out;
    const std::vector<float>& pcm = channels[0];
    // The loop below takes its length from channel 0 and copies that range from each channel, so a
    // shorter one would be read past its end. Channels of zero samples pass and still yield the
    // header pages.
    for (const std::vector<float>& c : channels)
        if (c.size() != pcm.size()) return out;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, static_cast<long>(channels.size()), rate, quality) != 0) {
        vorbis_info_clear(&vi);
        return out;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, serial);
    ogg_page og;
    // With all set, a partly filled page is forced out too; otherwise pages come out only once the
    // library deems them full. The page points into the stream's own buffers, so its bytes are
    // copied before the next call.
    auto flush = [&](bool all) {
        while (all ? ogg_stream_flush(&os, &og) : ogg_stream_pageout(&os, &og)) {
            out.insert(out.end(), og.header, og.header + og.header_len);
            out.insert(out.end(), og.body, og.body + og.body_len);
        }
    };
    ogg_packet header, comm, code;
    vorbis_analysis_headerout(&vd, &vc, &header, &comm, &code);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comm);
    ogg_stream_packetin(&os, &code);
    // Vorbis audio must start on a fresh page, so the three headers are forced out first.
    flush(true);
    size_t done = 0;
    bool ended = false;
    while (!ended) {
        // 2500 samples go in as 1024, 1024 and 452, then a pass with n = 0 signals the end.
        const int n = static_cast<int>(std::min<size_t>(1024, pcm.size() - done));
        if (n > 0) {
            float** buf = vorbis_analysis_buffer(&vd, n);
            for (size_t c = 0; c < channels.size(); ++c)
                std::copy(channels[c].begin() + static_cast<std::ptrdiff_t>(done),
                          channels[c].begin() + static_cast<std::ptrdiff_t>(done) + n, buf[c]);
            done += static_cast<size_t>(n);
        }
        vorbis_analysis_wrote(&vd, n);   // 0 marks the end
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                flush(false);
                if (op.e_o_s) ended = true;
            }
        }
        // Stops after the end pass even if no packet carried the end-of-stream flag.
        if (n == 0) ended = true;
    }
    flush(true);
    // Torn down in reverse, since the block and analysis state refer to vi.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

} // namespace tv::tools
