/*
 * Exercises the coding of variable-length quantities and the reader that turns a standard MIDI
 * file into a one-track image. Most cases build a file in memory from small chunk builders, hand
 * it to the fixture's Parse and then compare the image byte for byte, or walk it with
 * ChannelMessagesOf to get absolute ticks. Broken input is judged by the absence of an image and,
 * in some tests, by the text in the report log. The last tests cut and mutate files to probe the
 * bounds of the parser.
 */
#include <gtest/gtest.h>

#include <random>

#include "sound_input/smf_reader.h"
#include "support/logged_fixture.h"
#include "support/u8.h"
#include "smf_test_util.h"

namespace tv::test {
namespace {

// A quantity is stored in groups of seven bits, highest group first, with the top bit set on all
// bytes but the last. So 0x2000, which is 0x40 shifted left by seven, becomes 0xC0 0x00.
TEST(VlqTest, EncodesAndDecodesTheBoundaryValues)
{
    struct sCase {
        uint32_t value;
        Bytes bytes;
    };
    // The values sit on both sides of the points where one more byte is needed: 0x7F fills one
    // byte, and 0x80 already takes two, 0x81 0x00.
    const sCase cases[] = {
        {0, {0x00}},
        {0x40, {0x40}},
        {0x7F, {0x7F}},
        {0x80, {0x81, 0x00}},
        {0x2000, {0xC0, 0x00}},
        {0x3FFF, {0xFF, 0x7F}},
        {0x4000, {0x81, 0x80, 0x00}},
        {0x1FFFFF, {0xFF, 0xFF, 0x7F}},
        {0x200000, {0x81, 0x80, 0x80, 0x00}},
        {0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},
    };
    for (const sCase& c : cases) {
        Bytes out;
        EXPECT_EQ(c.bytes.size(), WriteVlq(out, c.value)) << c.value;
        EXPECT_EQ(c.bytes, out) << c.value;
        // Starts at a value that no case expects, so a read that leaves its output untouched
        // fails, also for the case of value 0.
        uint32_t read = 0xDEAD;
        EXPECT_EQ(c.bytes.size(), ReadVlq(c.bytes.data(), c.bytes.data() + c.bytes.size(), read));
        EXPECT_EQ(c.value, read);
    }
}

TEST(VlqTest, RefusesTooLongValuesAndStopsAtTheEnd)
{
    Bytes out;
    // One above the largest value: four groups of seven bits hold 28 bits, and this needs 29. The
    // writer must return 0 and append nothing.
    EXPECT_EQ(0u, WriteVlq(out, 0x10000000));
    EXPECT_TRUE(out.empty());
    uint32_t v = 0;
    // This would be 0x10000000 carried on into a fifth byte. The reader has to give up after four,
    // although the last byte here does end the quantity.
    Bytes five = {0x81, 0x80, 0x80, 0x80, 0x00};
    EXPECT_EQ(0u, ReadVlq(five.data(), five.data() + five.size(), v));
    // Both bytes announce a successor, so the range ends before the quantity does. The last check
    // passes an empty range, where not even the first byte may be read.
    Bytes cut = {0x81, 0x80};
    EXPECT_EQ(0u, ReadVlq(cut.data(), cut.data() + cut.size(), v));
    EXPECT_EQ(0u, ReadVlq(cut.data(), cut.data(), v));
}

class SmfReaderTest : public cLoggedGameRootFixture {
protected:
    // Feeds bytes straight to the reader without a file on disk. The outcome is not returned
    // separately; callers ask HasImage on the result.
    cSmfData Parse(const Bytes& file)
    {
        cSmfData smf;
        smf.Parse(file);
        return smf;
    }
};

TEST_F(SmfReaderTest, MergesFormat1TracksByTimeEarlierTracksFirstWithExplicitStatus)
{
    // Track 1: tempo at 0, end at 100. Track 2: note on at 10 and, by running status,
    // another at 30, end at 300 (the latest). Track 3: program change at 10 (a tie
    // with track 2), a text event at 20, end at 40.
    Bytes t1 = Cat({{0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}, {0x64}, kEndOfTrack});
    // The second event has no status byte and reuses 0x90. Its delta 0x14 gives 10 + 20 = 30, and
    // 270 more gives the end at 300.
    Bytes t2 = Cat({{0x0A, 0x90, 0x3C, 0x64}, {0x14, 0x3E, 0x50}, Vlq(270), kEndOfTrack});
    Bytes t3 = Cat({{0x0A, 0xC1, 0x05}, {0x0A, 0xFF, 0x01, 0x02, 'h', 'i'}, {0x14}, kEndOfTrack});
    Bytes file = Smf(1, 480, {t1, t2, t3});
    // Checks the builder first: bytes 8 to 11 hold the format and the track count, so the merge
    // below really runs on format 1 with three tracks.
    ASSERT_EQ((Bytes{0x00, 0x01, 0x00, 0x03}), Bytes(file.begin() + 8, file.begin() + 12));

    cSmfData smf = Parse(file);
    ASSERT_TRUE(smf.HasImage());
    // Deltas are recomputed against the previous event of the merged order: ticks 0, 10, 10, 20,
    // 30, 300 give 0, 10, 0, 10, 10, 270. The end markers at 40 and 100 disappear; an early one
    // left in would end the image before its last events.
    Bytes events = Cat({{0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20},   // 0   track 1
                        {0x0A, 0x90, 0x3C, 0x64},                     // 10  track 2
                        {0x00, 0xC1, 0x05},                           // 10  track 3
                        {0x0A, 0xFF, 0x01, 0x02, 'h', 'i'},           // 20  track 3
                        {0x0A, 0x90, 0x3E, 0x50},                     // 30  track 2, status made explicit
                        Vlq(270), kEndOfTrack});                      // 300 the one end
    EXPECT_EQ(Cat({ImageHeader(480, uint32_t(events.size())), events}), smf.Image());
    EXPECT_EQ(480, smf.TimeDivision());
}

// The image's channel messages as (absolute tick, status, data 1, data 2), and the
// tick of its end marker last, with status 0xFF.
struct sTimedMsg {
    uint64_t qwTick;
    uint8_t byStatus, byData1, byData2;
    bool operator==(const sTimedMsg&) const = default;
};
// Adds up the deltas to turn an image back into absolute ticks, which makes the expectations below
// independent of how events were merged. It expects a well-formed image in which each event
// carries its own status byte, and does not resolve running status.
std::vector<sTimedMsg> ChannelMessagesOf(const Bytes& image)
{
    std::vector<sTimedMsg> out;
    uint64_t tick = 0;
    size_t pos = kSmfImageHeader;
    while (pos < image.size()) {
        uint32_t delta = 0;
        pos += ReadVlq(image.data() + pos, image.data() + image.size(), delta);
        tick += delta;
        uint8_t status = image[pos++];
        // Meta and system-exclusive events are skipped, but their delta is already in the tick, so
        // later messages keep their right time.
        if (status == 0xFF || status == 0xF0 || status == 0xF7) {
            if (status == 0xFF && image[pos] == 0x2F) {
                out.push_back({tick, 0xFF, 0, 0});
                break;
            }
            // A meta event has a type byte between status and length; a system-exclusive event
            // goes straight to its length.
            if (status == 0xFF) ++pos;
            uint32_t count = 0;
            pos += ReadVlq(image.data() + pos, image.data() + image.size(), count);
            pos += count;
            continue;
        }
        // Statuses 0xC0 to 0xDF carry one data byte, the other channel messages two. The missing
        // second byte is recorded as 0.
        bool two = !(status >= 0xC0 && status <= 0xDF);
        out.push_back({tick, status, image[pos], two ? image[pos + 1] : uint8_t(0)});
        pos += two ? 2 : 1;
    }
    return out;
}

TEST_F(SmfReaderTest, TracksEndAtTheirLengthAndRunningStatusOutlivesMetaAndSysex)
{
    // A scale C D E under running status with a text event, then a system-exclusive
    // event, between its notes.
    const Bytes scale = Cat({{0x00, 0x90, 0x3C, 0x64}, {0x60, 0x3C, 0x00},
                             {0x00, 0xFF, 0x01, 0x03, 'm', 'i', 'd'}, {0x00, 0x3E, 0x64}, {0x60, 0x3E, 0x00},
                             {0x00, 0xF0, 0x03, 0x7E, 0x09, 0xF7}, {0x00, 0x40, 0x64}, {0x60, 0x40, 0x00}});
    // Each 0x60 delta is 96 ticks, hence 96, 192 and 288. The status 0x90 stands in the source
    // only once, so the notes after the text and the system-exclusive event show that it was
    // remembered across them.
    const std::vector<sTimedMsg> scaleNotes = {{0, 0x90, 0x3C, 0x64}, {96, 0x90, 0x3C, 0x00},
                                               {96, 0x90, 0x3E, 0x64}, {192, 0x90, 0x3E, 0x00},
                                               {192, 0x90, 0x40, 0x64}, {288, 0x90, 0x40, 0x00}};
    // Takes the list by value, so scaleNotes itself stays unchanged for the next case.
    auto plus = [](std::vector<sTimedMsg> a, std::initializer_list<sTimedMsg> b) {
        a.insert(a.end(), b);
        return a;
    };
    // The end tick is the latest end of any track. With lengths 5, 6 and 7 the tracks stop after
    // the marker's delta, after its 0xFF and after its 0x2F; their ends are 0 + 32, 16 + 16 and 8
    // + 16, so the image ends at 32. In the case before that, 288 + 200 = 488 outlasts the second
    // track's 58.
    struct sCase {
        const char* what;
        Bytes file;
        std::vector<sTimedMsg> expected;
    } const cases[] = {
        {"scale with its end marker", Smf(0, 96, {Cat({scale, kEnd0})}), plus(scaleNotes, {{288, 0xFF, 0, 0}})},
        {"scale without an end marker", Smf(0, 96, {scale}), plus(scaleNotes, {{288, 0xFF, 0, 0}})},
        {"first of two tracks without an end marker", Smf(1, 96, {scale, Cat({{0x30, 0xC1, 0x05}, Vlq(400), kEndOfTrack})}),
         {{0, 0x90, 0x3C, 0x64}, {48, 0xC1, 0x05, 0}, {96, 0x90, 0x3C, 0x00}, {96, 0x90, 0x3E, 0x64},
          {192, 0x90, 0x3E, 0x00}, {192, 0x90, 0x40, 0x64}, {288, 0x90, 0x40, 0x00}, {448, 0xFF, 0, 0}}},
        {"bytes after the end marker inside the length", Smf(1, 96, {Cat({{0x00, 0x91, 0x30, 0x40}, kEnd0, {0x00, 0x91, 0x31, 0x40}}),
                                                                     Cat({{0x10, 0x92, 0x32, 0x40}, kEnd0})}),
         {{0, 0x91, 0x30, 0x40}, {16, 0x92, 0x32, 0x40}, {16, 0xFF, 0, 0}}},
        // Lengths that leave out the end marker, which follows them: it still ends its
        // track, at its own tick, and the next track begins after it.
        {"first track's length without its end marker and its delta",
         SmfOfChunks(1, 96, {TrackCounting(Cat({scale, Vlq(200), kEndOfTrack}), scale.size()),
                             Track(Cat({{0x30, 0xC1, 0x05}, Vlq(10), kEndOfTrack}))}),
         {{0, 0x90, 0x3C, 0x64}, {48, 0xC1, 0x05, 0}, {96, 0x90, 0x3C, 0x00}, {96, 0x90, 0x3E, 0x64},
          {192, 0x90, 0x3E, 0x00}, {192, 0x90, 0x40, 0x64}, {288, 0x90, 0x40, 0x00}, {488, 0xFF, 0, 0}}},
        {"every length one to three bytes into the end marker",
         SmfOfChunks(1, 96, {TrackCounting(Cat({{0x00, 0x91, 0x30, 0x40}, {0x20}, kEndOfTrack}), 5),
                             TrackCounting(Cat({{0x10, 0x92, 0x32, 0x40}, {0x10}, kEndOfTrack}), 6),
                             TrackCounting(Cat({{0x08, 0x93, 0x33, 0x40}, {0x10}, kEndOfTrack}), 7)}),
         {{0, 0x91, 0x30, 0x40}, {8, 0x93, 0x33, 0x40}, {16, 0x92, 0x32, 0x40}, {32, 0xFF, 0, 0}}},
        {"last track's length without its end marker",
         SmfOfChunks(0, 96, {TrackCounting(Cat({scale, Vlq(12), kEndOfTrack}), scale.size())}),
         plus(scaleNotes, {{300, 0xFF, 0, 0}})},
    };
    for (const sCase& c : cases) {
        cSmfData smf = Parse(c.file);
        ASSERT_TRUE(smf.HasImage()) << c.what;
        EXPECT_EQ(c.expected, ChannelMessagesOf(smf.Image())) << c.what;
    }
    // An event cut by the track's length is a broken track, also when the file goes on;
    // past the length only the end marker's own three bytes are read on.
    const Bytes broken[] = {
        Smf(1, 96, {Cat({{0x00, 0x90, 0x3C, 0x64}, {0x60, 0x3C}}), Cat({kEnd0})}),
        SmfOfChunks(1, 96, {TrackCounting(Cat({{0x00, 0x90, 0x3C, 0x64}, {0x00, 0xFF, 0x2F, 0x01, 0x00}}), 5),
                            Track(kEnd0)}),
    };
    // The first file stops a note after its key byte, and the missing byte must not be taken from
    // the next chunk. In the second, the length ends right after a delta, and the bytes behind it
    // are 0xFF 0x2F 0x01, not the exact marker 0xFF 0x2F 0x00.
    for (const Bytes& file : broken) {
        // Starts a fresh log for each file, so a message from the first cannot satisfy the search
        // for the second.
        ResetLogsForTest();
        ASSERT_EQ(1, OpenReportLog("Report_Game.txt"));
        EXPECT_FALSE(Parse(file).HasImage());
        EXPECT_NE(std::string::npos, Report().find(U8(u8"トラック1が壊れている")));
    }
}

// A single-track file without running status passes through unchanged: the image header has format
// 0 and one track too, so the expected image equals the input file byte for byte. The delta
// 0x0FFFFFF0 needs the full four bytes.
TEST_F(SmfReaderTest, KeepsSystemExclusiveAndLongDeltasOfAFormat0File)
{
    Bytes t = Cat({{0x00, 0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7},
                   Vlq(0x0FFFFFF0), {0xB0, 0x07, 0x64},
                   {0x00, 0xFF, 0x2F, 0x00}});
    cSmfData smf = Parse(Smf(0, 96, {t}));
    ASSERT_TRUE(smf.HasImage());
    Bytes expectEvents = Cat({{0x00, 0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7}, Vlq(0x0FFFFFF0),
                              {0xB0, 0x07, 0x64}, {0x00}, kEndOfTrack});
    EXPECT_EQ(Cat({ImageHeader(96, uint32_t(expectEvents.size())), expectEvents}), smf.Image());
}

TEST_F(SmfReaderTest, RefusesBadHeadersWithTheirMessages)
{
    Bytes good = Smf(0, 96, {kEnd0});
    // Overwrites bytes in a copy of the good file without changing its size. The offsets are 0 for
    // the header tag, 4 for the header length, 8 for the format and 14 for the track tag.
    auto with = [&](size_t at, Bytes bytes) {
        Bytes f = good;
        std::copy(bytes.begin(), bytes.end(), f.begin() + static_cast<ptrdiff_t>(at));
        return f;
    };
    struct sCase {
        Bytes file;
        std::string message;
    };
    const sCase cases[] = {
        {with(0, {'R', 'I', 'F', 'F'}), U8(u8"Midi x.mid Init 標準MIDIでない(4)")},
        {with(4, Be32(7)), U8(u8"Midi x.mid Init 標準MIDIでない(6)")},
        {with(8, Be16(2)), U8(u8"Midi x.mid Init 対応フォーマットが2でない")},
        {with(8, Be16(3)), U8(u8"Midi x.mid Init 対応フォーマットが0または1でない")},
        {with(14, {'X', 'T', 'r', 'k'}), U8(u8"Midi x.mid Init 標準MIDIでない(4)")},
        {Bytes(good.begin(), good.begin() + 3), U8(u8"Midi x.mid Init 標準MIDIでない(4)")},
    };
    for (const sCase& c : cases) {
        m_Dir.WriteFile("x.mid", std::string(c.file.begin(), c.file.end()));
        cSmfData smf("x.mid");
        EXPECT_FALSE(smf.HasImage()) << c.message;
        // The line break pins the end of the message, so a longer text starting the same way does
        // not match.
        EXPECT_NE(std::string::npos, Report().find(c.message + "\n")) << c.message;
    }
    cSmfData missing("none.mid");
    EXPECT_FALSE(missing.HasImage());
    EXPECT_NE(std::string::npos, Report().find(U8(u8"Midi none.mid Create ファイルが開けません")));
}

TEST_F(SmfReaderTest, EveryTruncationAndHostileLengthIsRefusedInsideTheFile)
{
    Bytes t = Cat({{0x00, 0xC0, 0x01, 0x00, 0x90, 0x40, 0x40}, {0x60, 0x40, 0x00},
                   {0x00, 0xFF, 0x03, 0x03, 'a', 'b', 'c'}, {0x00, 0xF0, 0x02, 0x01, 0xF7}, kEnd0});
    Bytes file = Smf(1, 96, {t, Cat({{0x10}, kEndOfTrack})});
    ASSERT_TRUE(Parse(file).HasImage());
    // The intact file was accepted just before, so each refusal here is due to the cut. Even the
    // longest prefix loses the last byte of the second track's end marker.
    for (size_t n = 0; n < file.size(); ++n)
        EXPECT_FALSE(Parse(Bytes(file.begin(), file.begin() + static_cast<ptrdiff_t>(n))).HasImage()) << n;

    const Bytes hostile[] = {
        Smf(0, 96, {Cat({{0x00, 0xF0}, Vlq(0x0FFFFFFF), {0x01}})}),            // sysex longer than the file
        Smf(0, 96, {Cat({{0x00, 0xFF, 0x01}, Vlq(0x0FFFFFFF)})}),               // meta longer than the file
        Smf(0, 96, {{0x00, 0x40, 0x40}}),                                       // data before any status
        Smf(0, 96, {{0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x90, 0x40, 0x40}}),         // five-byte delta
        Smf(0, 96, {{0x00, 0xF4, 0x00, 0xFF, 0x2F, 0x00}}),                     // undefined status
    };
    for (const Bytes& f : hostile) EXPECT_FALSE(Parse(f).HasImage());
    // More tracks announced than present.
    Bytes many = Smf(1, 96, {kEnd0});
    // Bytes 10 and 11 are the track count, now 65535 with a single track chunk behind it.
    many[10] = 0xFF;
    many[11] = 0xFF;
    EXPECT_FALSE(Parse(many).HasImage());
    // A track length far beyond the file is not followed; the end event ends the track.
    Bytes lying = Smf(0, 96, {kEnd0});
    // Offset 18 is the length field of the first track: 14 bytes of file header and the 4-byte
    // tag. The temporary from Be32 lives until the end of the statement, so its iterator is valid
    // during the copy.
    std::copy_n(Be32(0x7FFFFFF0).begin(), 4, lying.begin() + 18);
    EXPECT_TRUE(Parse(lying).HasImage());
}

TEST_F(SmfReaderTest, MutatedFilesNeverReadOutsideTheirBytes)
{
    const Bytes corpus[] = {
        Smf(1, 480, {Cat({{0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}, kEnd0}),
                     Cat({{0x00, 0x90, 0x3C, 0x64, 0x60, 0x3C, 0x00, 0x00, 0xF0, 0x03, 0x01, 0x02, 0xF7},
                          kEnd0})}),
        Smf(0, 96, {Cat({{0x00, 0xC0, 0x10, 0x81, 0x00, 0xE0, 0x00, 0x40}, kEnd0})}),
    };
    // The fixed seed repeats the same mutations on each run, so a failing iteration can be
    // reproduced.
    std::mt19937 rng(1234);
    int built = 0;
    for (int i = 0; i < 3000; ++i) {
        Bytes f = corpus[static_cast<size_t>(i) % 2];
        int edits = 1 + static_cast<int>(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            // The remainder needs more than 14 bytes. The smaller corpus file has 34, and at most
            // four erasures leave 30.
            size_t at = 14 + rng() % (f.size() - 14);   // keep the header checks passing mostly
            switch (rng() % 3) {
            case 0: f[at] = static_cast<uint8_t>(rng()); break;
            case 1: f.erase(f.begin() + static_cast<ptrdiff_t>(at)); break;
            default: f.insert(f.begin() + static_cast<ptrdiff_t>(at), static_cast<uint8_t>(rng())); break;
            }
        }
        cSmfData smf = Parse(f);
        // A refusal is a valid outcome for a damaged file; only images that were built have to
        // keep the layout checked below.
        if (!smf.HasImage()) continue;
        ++built;
        const Bytes& image = smf.Image();
        // The smallest event list is a one-byte delta and the three-byte end marker. Asserting
        // this first keeps the indexing of the length field and the step back from the end within
        // the image.
        ASSERT_GE(image.size(), kSmfImageHeader + 4);
        uint32_t length = (uint32_t(image[18]) << 24) | (uint32_t(image[19]) << 16) |
                          (uint32_t(image[20]) << 8) | image[21];
        EXPECT_EQ(image.size() - kSmfImageHeader, length);
        EXPECT_EQ(kEndOfTrack, Bytes(image.end() - 3, image.end()));
    }
    EXPECT_GT(built, 0);   // some mutations stay readable, so the image path is fuzzed too
}

} // namespace
} // namespace tv::test
