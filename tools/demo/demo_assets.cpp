/*
 * Builds the demo's pictures, sound effects and tunes in memory as decoded images or complete file
 * bytes, with no file access. Pictures call a shading function once per pixel. Waves and MIDI
 * tunes fill their sample or event data first, because the headers written before it carry its
 * length. Ogg tunes are rendered to float samples and handed to the encoder. Noise and stream
 * serial use fixed seeds, so nothing depends on clock or random state.
 */
#include "demo/demo_assets.h"

#include "encode/ogg_encoder.h"


#include <algorithm>
#include <cmath>

namespace tv::demo {
namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

void Put16(std::vector<uint8_t>& b, uint32_t v)
{
    b.push_back(static_cast<uint8_t>(v & 0xFF));
    b.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}
void Put32(std::vector<uint8_t>& b, uint32_t v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
void PutBe32(std::vector<uint8_t>& b, uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<uint8_t>((v >> s) & 0xFF));
}
// MIDI variable-length number: seven bits a byte, high bit set on all but the last. Groups are
// collected lowest first and emitted reversed, so 200 becomes 0x81 0x48. Five bytes hold any
// 32-bit value.
void PutVlq(std::vector<uint8_t>& b, uint32_t v)
{
    uint8_t bytes[5];
    int n = 0;
    bytes[n++] = static_cast<uint8_t>(v & 0x7F);
    while ((v >>= 7) != 0) bytes[n++] = static_cast<uint8_t>(0x80 | (v & 0x7F));
    while (n > 0) b.push_back(bytes[--n]);
}

// Equal temperament around note 69 = 440 Hz; twelve notes up doubles the frequency, so 81 gives
// 880.
double NoteHz(int note)
{
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

// The demo palette: entry 0 transparent green, then a 6 x 6 x 6 colour cube from 16
// and a grey ramp from 232, broken at the two font entries.
std::vector<uint32_t> DemoPalette()
{
    std::vector<uint32_t> palette(256, 0xFF000000u);
    palette[0] = 0xFF00FF00u;
    for (int i = 0; i < 216; ++i) {
        // The index is 16 + 36r + 6g + b with levels 0 to 5, the same formula as Cube in
        // demo_game.cpp; change both together. Level 5 gives 255.
        const uint32_t r = static_cast<uint32_t>(i / 36) * 51, g = static_cast<uint32_t>(i / 6 % 6) * 51,
                       b = static_cast<uint32_t>(i % 6) * 51;
        palette[static_cast<size_t>(16 + i)] = 0xFF000000u | (r << 16) | (g << 8) | b;
    }
    for (int i = 0; i < 24; ++i) {
        const uint32_t v = static_cast<uint32_t>(8 + i * 10);
        palette[static_cast<size_t>(232 + i)] = 0xFF000000u | (v << 16) | (v << 8) | v;
    }
    // The fonts write in entry 241 and frame their windows in entry 240: white text
    // reads well on the dark blue windows, the status band and the brick ground the
    // hint line lies on, and the mid blue frame stands out from the windows without
    // drowning text that meets it.
    palette[241] = 0xFFFFFFFFu;
    // Both font entries lie inside the grey ramp (232 to 255), so they must be set after the loop
    // that fills it.
    palette[240] = 0xFF3366CCu;
    return palette;
}

} // namespace

gfx::cBmpImage IndexedPicture(int w, int h, uint8_t (*shade)(int x, int y))
{
    gfx::cBmpImage image;
    image.m_nWidth = w;
    image.m_nHeight = h;
    image.m_nBitCount = 8;
    image.m_vPalette = DemoPalette();
    image.m_vIndices.reserve(static_cast<size_t>(w) * h);
    image.m_vPixels.reserve(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint8_t index = shade(x, y);
            image.m_vIndices.push_back(index);
            // A byte index cannot run past the 256 palette entries, so shade may return any value.
            image.m_vPixels.push_back(image.m_vPalette[index]);
        }
    }
    return image;
}

gfx::cBmpImage TruePicture(int w, int h, uint32_t (*colour)(int x, int y))
{
    gfx::cBmpImage image;
    image.m_nWidth = w;
    image.m_nHeight = h;
    image.m_nBitCount = 24;
    image.m_vPixels.reserve(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) image.m_vPixels.push_back(0xFF000000u | (colour(x, y) & 0xFFFFFFu));
    }
    return image;
}

std::vector<uint8_t> SynthWave(int milliseconds, double hzFrom, double hzTo, bool noise)
{
    const uint32_t samples = static_cast<uint32_t>(kRate) * static_cast<uint32_t>(milliseconds) / 1000;
    std::vector<uint8_t> data;
    data.reserve(samples);
    double phase = 0;
    uint32_t seed = 12345;
    for (uint32_t i = 0; i < samples; ++i) {
        const double t = static_cast<double>(i) / samples;
        const double hz = hzFrom + (hzTo - hzFrom) * t;
        // Phase is summed in cycles, sample by sample, so the sweep stays continuous while the
        // pitch changes.
        phase += hz / kRate;
        double v;
        if (noise) {
            seed = seed * 1103515245u + 12345u;
            v = ((seed >> 16) & 0xFF) / 127.5 - 1.0;
        } else {
            v = phase - std::floor(phase) < 0.5 ? 1.0 : -1.0;
        }
        // The peak swing is 127 * 0.45, about 57, so samples stay between 71 and 185 and cannot
        // overflow the byte.
        const double level = 0.45 * (1.0 - t);
        data.push_back(static_cast<uint8_t>(std::lround(128.0 + 127.0 * level * v)));
    }
    std::vector<uint8_t> b;
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    Put32(b, static_cast<uint32_t>(36 + data.size()));
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(b, 16);
    Put16(b, 1);                        // PCM
    Put16(b, 1);                        // mono
    Put32(b, kRate);
    Put32(b, kRate);                    // bytes per second
    Put16(b, 1);                        // block align
    Put16(b, 8);                        // bits
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    Put32(b, static_cast<uint32_t>(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

std::vector<uint8_t> MidiTune(const std::vector<int>& notes, int bpm, int program)
{
    constexpr uint32_t kDivision = 96;
    std::vector<uint8_t> track;
    // Tempo, programme, then note on / note off pairs.
    PutVlq(track, 0);
    track.insert(track.end(), {0xFF, 0x51, 0x03});
    // Microseconds per beat, stored in three bytes: 120 bpm gives 500000, or 07 A1 20. bpm must be
    // at least 4, since 3 gives 20000000, which needs a fourth byte, and 0 divides by zero.
    const uint32_t microPerBeat = 60000000u / static_cast<uint32_t>(bpm);
    track.insert(track.end(), {static_cast<uint8_t>(microPerBeat >> 16), static_cast<uint8_t>(microPerBeat >> 8),
                               static_cast<uint8_t>(microPerBeat)});
    PutVlq(track, 0);
    track.insert(track.end(), {0xC0, static_cast<uint8_t>(program & 0x7F)});
    // Ticks owed before the next event. A note sounds for 88 ticks and leaves 8, so notes start 96
    // apart; for 60, 0, 64 the second note waits 8 + 96 = 104 and starts at tick 192.
    uint32_t rest = 0;
    for (int note : notes) {
        if (note <= 0) {
            rest += kDivision;
            continue;
        }
        PutVlq(track, rest);
        track.insert(track.end(), {0x90, static_cast<uint8_t>(note & 0x7F), 100});
        PutVlq(track, kDivision - 8);
        track.insert(track.end(), {0x80, static_cast<uint8_t>(note & 0x7F), 0});
        rest = 8;
    }
    // Trailing rests go into the end-of-track delta, so the tune keeps its full length.
    PutVlq(track, rest);
    track.insert(track.end(), {0xFF, 0x2F, 0x00});

    std::vector<uint8_t> b;
    b.insert(b.end(), {'M', 'T', 'h', 'd'});
    PutBe32(b, 6);
    b.insert(b.end(), {0, 0, 0, 1, static_cast<uint8_t>(kDivision >> 8), static_cast<uint8_t>(kDivision & 0xFF)});
    b.insert(b.end(), {'M', 'T', 'r', 'k'});
    PutBe32(b, static_cast<uint32_t>(track.size()));
    b.insert(b.end(), track.begin(), track.end());
    return b;
}

std::vector<uint8_t> OggTune(const std::vector<int>& notes, int bpm)
{
    // Whole samples per beat, rounded down: 160 bpm gives 8268. bpm must not be 0.
    const int beat = kRate * 60 / bpm;
    std::vector<float> pcm(static_cast<size_t>(beat) * notes.size(), 0.0f);
    for (size_t n = 0; n < notes.size(); ++n) {
        if (notes[n] <= 0) continue;
        const double hz = NoteHz(notes[n]);
        for (int i = 0; i < beat; ++i) {
            const double t = static_cast<double>(i) / beat;
            // Rises over the first twentieth of the beat, then falls to zero at its end, so
            // neighbouring notes join without a click.
            const double envelope = std::min(1.0, t * 20.0) * (1.0 - t);
            pcm[n * static_cast<size_t>(beat) + static_cast<size_t>(i)] =
                static_cast<float>(0.3 * envelope * std::sin(2 * kPi * hz * i / kRate));
        }
    }

    return tools::EncodeOggVorbisMono(pcm, kRate, 0.3f, 20261219);
}

} // namespace tv::demo
