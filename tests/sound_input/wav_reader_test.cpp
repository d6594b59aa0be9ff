// The wav reader on small generated PCM files, on hostile headers and on a mutated
// corpus.
#include <gtest/gtest.h>

#include <random>

#include "sound_input/wav_reader.h"
#include "support/logged_fixture.h"
#include "support/u8.h"

namespace tv {
namespace {

using test::U8;

// Writes the low byte first, as RIFF files store numbers, whatever the byte order of the host.
void Put16(std::string& s, uint32_t v)
{
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& s, uint32_t v)
{
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}
// The size field holds the body size unless a claimed one is given, which lets a test lie about
// it. The parameter is 64 bits wide so that 0xFFFFFFFF can be claimed while -1 still means the
// true size. An odd body gets a pad byte that the size does not count.
std::string Chunk(const char* id, const std::string& body, int64_t claimed = -1)
{
    std::string s(id, 4);
    Put32(s, static_cast<uint32_t>(claimed < 0 ? static_cast<int64_t>(body.size()) : claimed));
    s += body;
    if (body.size() & 1) s += '\0';
    return s;
}
// Derives the byte rate and frame size from the other fields: 2 channels of 16 bits give frames of
// 4 bytes. The final resize sets the chunk length on its own: 14 cuts off the bits field, and
// larger sizes append zeros.
std::string Fmt(uint32_t tag, uint32_t channels, uint32_t rate, uint32_t bits, size_t size = 16)
{
    std::string f;
    Put16(f, tag);
    Put16(f, channels);
    Put32(f, rate);
    Put32(f, rate * channels * bits / 8);
    Put16(f, channels * bits / 8);
    Put16(f, bits);
    f.resize(size, '\0');
    return Chunk("fmt ", f);
}
std::string Riff(const std::string& chunks, const char* form = "WAVE")
{
    return Chunk("RIFF", std::string(form, 4) + chunks);
}
std::vector<uint8_t> Vec(const std::string& s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

class WavReader : public test::cLoggedGameRootFixture {};

TEST_F(WavReader, ReadsPcmOfEachLayout)
{
    struct sCase {
        uint16_t nChannels, nBits;
        uint32_t nRate;
    } cases[] = {{1, 8, 22050}, {2, 8, 11025}, {1, 16, 44100}, {2, 16, 22050}};
    for (const sCase& c : cases) {
        std::string samples;
        // Twelve bytes are a multiple of the frame sizes used here, 1, 2 and 4, so no layout loses
        // a partial frame and the data must come back complete.
        for (int i = 0; i < 12; ++i) samples += static_cast<char>(i * 7 + c.nBits);
        // A list chunk of odd size before the format, as editors write them.
        std::string file = Riff(Chunk("LIST", "abc") + Fmt(1, c.nChannels, c.nRate, c.nBits) + Chunk("data", samples));
        m_Dir.WriteFile("se/a.wav", file);
        sWaveData w;
        ASSERT_EQ(1, DSReadWave("se\\a.wav", w)) << c.nChannels << "/" << c.nBits;
        EXPECT_EQ(1, w.wFormatTag);
        EXPECT_EQ(c.nChannels, w.nChannels);
        EXPECT_EQ(c.nBits, w.wBitsPerSample);
        EXPECT_EQ(c.nRate, w.nSamplesPerSec);
        EXPECT_EQ(c.nChannels * c.nBits / 8, w.nBlockAlign);
        EXPECT_EQ(Vec(samples), w.vData);
        DSFreeWave(w);
        EXPECT_TRUE(w.vData.empty());
    }
    sWaveData w;
    EXPECT_EQ(0, DSReadWave("se\\missing.wav", w));
    // A missing file is only signalled by the return value; the reader itself reports nothing.
    EXPECT_EQ("", Report());
}

TEST_F(WavReader, HostileHeadersAreRefusedWithTheirMessage)
{
    const std::string bad = U8(u8"x.wav の読み込みに失敗しました…\n不正なファイルです。");
    const std::string unsupported =
        U8(u8"x.wav の読み込みに失敗しました…\n対応していない形式か、不正なwavファイルです。\n本ソフトではPCM形式のみ再生できます。");
    const std::string notPcm = U8(u8"x.wav の読み込みに失敗しました…\nPCM形式以外の形式です。\n本ソフトではPCM形式のみ再生できます。");
    const std::string pcm = Fmt(1, 1, 22050, 8);
    const std::string data = Chunk("data", "\x80\x81\x82\x83");
    std::string fmtCut = Riff(Fmt(1, 1, 22050, 8));
    // The chunk still claims 16 bytes, but only 10 of them remain in the file.
    fmtCut.resize(fmtCut.size() - 6);
    // The silent cases hold valid pieces but no usable data after the format. In the huge chunk
    // case, skipping 0xFFFFFFF0 bytes must not wrap round in 32 bits and land back on the data
    // chunk. In the last case the RIFF size of 4 covers just the word WAVE, so the chunks behind
    // it do not count.
    struct sCase {
        const char* pName;
        std::string strFile;
        std::string strMessage;   // "" silent
    } cases[] = {
        {"empty", "", bad},
        {"not riff", "RIFX" + Riff(pcm + data).substr(4), bad},
        {"not wave", Riff(pcm + data, "AVI "), bad},
        {"riff header only", "RIFF", bad},
        {"no format", Riff(data), ""},
        {"extensible format", Riff(Fmt(0xFFFE, 2, 44100, 16, 40) + data), unsupported},
        {"format of 19 bytes", Riff(Fmt(1, 1, 22050, 8, 19) + data), unsupported},
        {"format of 14 bytes", Riff(Fmt(1, 1, 22050, 8, 14) + data), unsupported},
        {"format cut by the end", fmtCut, unsupported},
        {"float samples", Riff(Fmt(3, 1, 22050, 32) + data), notPcm},
        {"24-bit", Riff(Fmt(1, 1, 22050, 24) + data), unsupported},
        {"no channels", Riff(Fmt(1, 0, 22050, 8) + data), unsupported},
        {"rate 0", Riff(Fmt(1, 1, 0, 8) + data), unsupported},
        {"no data", Riff(pcm), ""},
        {"empty data", Riff(pcm + Chunk("data", "")), ""},
        {"data before format", Riff(data + pcm), ""},
        {"huge chunk before data", Riff(pcm + Chunk("junk", "", 0xFFFFFFF0u) + data), ""},
        {"riff smaller than its chunks", Chunk("RIFF", "WAVE" + pcm + data, 4), ""},
    };
    for (const sCase& c : cases) {
        ResetLogsForTest();
        ASSERT_EQ(1, OpenReportLog("Report_Game.txt"));
        sWaveData w;
        EXPECT_EQ(0, ParseWave("x.wav", Vec(c.strFile), w)) << c.pName;
        EXPECT_TRUE(w.vData.empty()) << c.pName;
        // Compares the whole report, so an extra message fails as well as a missing one. This is
        // why the log is reset for each case.
        EXPECT_EQ(c.strMessage.empty() ? "" : c.strMessage + "\n", Report()) << c.pName;
    }
}

TEST_F(WavReader, DataCutShortKeepsTheWholeFramesPresent)
{
    // The data chunk claims 0xFFFFFFFF bytes while ten follow. With frames of 4 bytes, 8 are kept
    // and the last 2 are dropped.
    std::string file = Riff(Fmt(1, 2, 22050, 16) + Chunk("data", "", 0xFFFFFFFFu) + "0123456789");
    sWaveData w;
    ASSERT_EQ(1, ParseWave("x.wav", Vec(file), w));
    EXPECT_EQ(8u, w.vData.size());   // two frames of four bytes
    EXPECT_NE(Report().find("data chunk claims"), std::string::npos);
    // Fewer bytes than one frame: nothing to play.
    EXPECT_EQ(0, ParseWave("x.wav", Vec(Riff(Fmt(1, 2, 22050, 16) + Chunk("data", "abc"))), w));
}

TEST_F(WavReader, MutatedFilesNeverReadOutOfBounds)
{
    const std::string seed = Riff(Chunk("LIST", "info") + Fmt(1, 2, 22050, 16, 18) + Chunk("data", std::string(64, 'x')));
    std::mt19937 rng(1234);
    std::vector<std::vector<uint8_t>> corpus;
    // Includes the empty file and, as n reaches the full size, the intact seed.
    for (size_t n = 0; n <= seed.size(); ++n) corpus.push_back(Vec(seed.substr(0, n)));
    for (int i = 0; i < 3000; ++i) {
        std::vector<uint8_t> f = Vec(seed);
        int edits = 1 + static_cast<int>(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            size_t at = rng() % 48;   // the headers, where the sizes are
            // About a third of the edits write 0xFF, which makes very large sizes more likely than
            // random bytes alone would.
            f[at] = static_cast<uint8_t>(rng() % 3 == 0 ? 0xFF : rng());
        }
        // Cuts only after the edits, because they index up to offset 47 and need the seed's full
        // length. The new size may be 0 but is always shorter than before.
        if (rng() % 4 == 0) f.resize(rng() % f.size());
        corpus.push_back(std::move(f));
    }
    int accepted = 0;
    for (const auto& f : corpus) {
        sWaveData w;
        if (ParseWave("fuzz.wav", f, w)) {
            ++accepted;
            // Has to come before the next check, which divides by the frame size.
            ASSERT_GT(w.nBlockAlign, 0);
            ASSERT_EQ(0u, w.vData.size() % w.nBlockAlign);
            ASSERT_LE(w.vData.size(), f.size());
        }
    }
    EXPECT_GT(accepted, 0);
}

} // namespace
} // namespace tv
