/*
 * Tests stage records: their layout at several data versions, whole-file round trips, the upgrade
 * of old files, damaged input and the values Normalise derives or bounds. A stage file runs from
 * the settings body through result lines, five rule records, palettes, placements, backgrounds and
 * variable names to a trailer word; some tests rebuild that order by hand to find an offset or
 * plant a value. Game root, report log, installed palette and command limits are global, so tests
 * that set them put them back before they end.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <cstring>

#include "records/command_limits.h"
#include "records/record_lists.h"
#include "records/record_test_util.h"
#include "records/stage_data.h"
#include "records/stage_test_util.h"
#include "base/host_path.h"
#include "kernel/log.h"
#include "support/temp_dir.h"

namespace tv::test {
namespace {

// Copies the bytes, since the offset need not suit a 32-bit read. No bounds are checked: offset +
// 4 must lie inside the bytes.
uint32_t WordAt(const Bytes& bytes, size_t offset)
{
    uint32_t v = 0;
    std::memcpy(&v, bytes.data() + offset, 4);
    return v;
}

// Loads a stage file image into a fresh record; false when the reader failed.
bool LoadImage(const Bytes& bytes, cStageData& out)
{
    cRecordReader reader = cRecordReader::FromBytes(bytes);
    out.Load(reader);
    return reader.Ok();
}

TEST(StageDataLayout, FieldCountsAndBodySizeByVersion)
{
    struct Case {
        uint32_t version;
        uint32_t fields;
    };
    // Pairs stand on both sides of a layout change: 155 adds eight fields, 166, 183, 184 and 199
    // one each, 200 adds fourteen and 225 one more, which takes 71 to 98.
    const Case cases[] = {{100, 71}, {154, 71}, {155, 79}, {165, 79}, {166, 80}, {182, 80},
                          {183, 81}, {184, 82}, {198, 82}, {199, 83}, {200, 97}, {224, 97},
                          {225, 98}, {870, 98}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        cStageData stage;
        cRecordWriter writer(c.version);
        stage.SaveBody(writer);
        const Bytes& bytes = writer.Bytes();
        EXPECT_EQ(c.fields, WordAt(bytes, 4));
        // Six doubles, the rest 32-bit; u32 N, u32 M = 1 and the empty text's u32 1.
        const size_t body = 4 + (c.fields - 6) * 4 + 6 * 8 + 4 + 4;
        // For 98 fields the body is 4 + 92 * 4 + 48 + 8 = 428 bytes; for 71 it is 4 + 65 * 4 + 48
        // + 8 = 320.
        ASSERT_EQ(4 + body, bytes.size());
        EXPECT_EQ(1u, WordAt(bytes, 4 + body - 8));
        EXPECT_EQ(1u, WordAt(bytes, 4 + body - 4));
    }
    cStageData stage;
    cRecordWriter writer;
    stage.SaveBody(writer);
    EXPECT_EQ(428u, writer.Size() - 4);
}

TEST(StageDataLayout, FieldsSitAtTheirStreamPositions)
{
    struct Case {
        int32_t cStageData::*member;
        size_t at870;   // offsets inside the body, after u32 N
        size_t at154;
    };
    // Fields added in later versions push the ones behind them back. m_nCharaInvincible moves from
    // 304 to 412, 108 bytes or 27 four-byte fields, which is the whole growth from 71 to 98.
    const Case cases[] = {
        {&cStageData::m_nStageW, 0, 0},
        {&cStageData::m_nBgm, 96, 96},
        {&cStageData::m_bLayers, 108, 100},
        {&cStageData::m_nHeroCharaW, 160, 124},
        {&cStageData::m_nCharaInvincible, 412, 304},
    };
    for (const Case& c : cases) {
        for (uint32_t version : {870u, 154u}) {
            cStageData stage;
            // A fresh stage for each pass holds the marker in one field alone, so finding it
            // proves the place.
            stage.*c.member = 0x5A5A1234;
            cRecordWriter writer(version);
            stage.SaveBody(writer);
            // The 8 skips the version word and the field count.
            const size_t offset = 8 + (version == 870 ? c.at870 : c.at154);
            EXPECT_EQ(0x5A5A1234u, WordAt(writer.Bytes(), offset)) << version << " @" << offset;
        }
    }
    // The base gravity is the first double, right after the 20 leading fields.
    cStageData stage;
    cRecordWriter writer;
    stage.SaveBody(writer);
    double gravity = 0;
    // 20 fields of four bytes make the 80.
    std::memcpy(&gravity, writer.Bytes().data() + 8 + 80, 8);
    EXPECT_EQ(0.4, gravity);
}

TEST(StageDataFile, CurrentVersionRoundTripsByteIdentical)
{
    cStageData sample = SampleStage();
    const Bytes bytes = WriteAtCurrent(sample);
    EXPECT_EQ(kStageTrailer, WordAt(bytes, bytes.size() - 4));

    cStageData loaded;
    ASSERT_TRUE(LoadImage(bytes, loaded));
    // Equal bytes would not show a field that the writer leaves out, so single values are checked
    // below.
    EXPECT_EQ(bytes, WriteAtCurrent(loaded));

    EXPECT_EQ("ステージ1", loaded.m_strStageText);
    EXPECT_EQ(3u, loaded.m_PaletteBlocks.size());
    EXPECT_EQ("土", loaded.m_PaletteBlocks[1].m_strName);
    EXPECT_EQ(2, loaded.m_PaletteBlocks[2].m_byItemSource);
    EXPECT_EQ(1, loaded.m_PaletteBlocks[2].m_wItemIndex);
    ASSERT_EQ(2u, loaded.m_Charas.size());
    EXPECT_EQ(12, loaded.m_Charas[1].m_wY);
    EXPECT_EQ(1, loaded.FindHero());
    EXPECT_EQ(9, loaded.m_Blocks[1].m_wY);
    EXPECT_EQ("bmp\\sky.bmp", loaded.m_Backgrounds[1].m_strFile);
    ASSERT_EQ(kStageVarCount, loaded.m_VarNames.size());
    EXPECT_EQ("last", loaded.m_VarNames[999].m_strName);
    EXPECT_EQ((std::vector<int32_t>{1, 0, 1, 1, 0}), loaded.m_ResultLines);
    EXPECT_EQ(3, loaded.m_OutChara.m_nOutTop);
    EXPECT_EQ(5, loaded.m_OutShotOther.m_nOutRight);
}

TEST(StageDataFile, EntriesInheritFromThePaletteBeingRead)
{
    cStageData stage = SampleStage();
    // A placement and a later palette entry inherit the name group of stage entry 1.
    stage.m_Charas[0].m_byInheritSource = PALETTE_STAGE;
    stage.m_Charas[0].m_wInheritIndex = 1;
    stage.m_Charas[0].m_vInheritFlags[0] = 1;
    stage.m_PaletteCharas.resize(3);
    // The copy in the palette refers to entry 1 of the same list, which comes before it in the
    // file.
    stage.m_PaletteCharas[2] = stage.m_Charas[0];
    const Bytes bytes = WriteAtCurrent(stage);

    // Another stage's palette installed for play must not be what the file sees.
    std::vector<cBlockDef> blocks(2);
    std::vector<cCharaDef> charas(2);
    std::vector<cItemDef> items(2);
    // The installed palette has another name at the same index 1, so a load that looked there
    // would bring it back.
    charas[1].m_strName = "ちがう";
    SetStagePalette({&blocks, &charas, &items});
    cStageData loaded;
    // The result is kept until the palette is taken out again: a failing ASSERT returns at once
    // and would leave pointers to these local vectors installed.
    const bool ok = LoadImage(bytes, loaded);
    SetStagePalette({});
    ASSERT_TRUE(ok);
    EXPECT_EQ("スライム", loaded.m_Charas[0].m_strName);
    EXPECT_EQ("スライム", loaded.m_PaletteCharas[2].m_strName);
}

TEST(StageDataFile, ReplayStagePartTakesSettingsFromTheSettingsStage)
{
    cStageData play = SampleStage();
    cStageData settings = SampleStage();
    settings.m_nTimeLimit = 999;
    settings.m_VarNames[0].m_strName = "別名";
    settings.m_PaletteBlocks.resize(5);   // not written: the palettes are the play stage's

    cRecordWriter writer;
    // Time limit and variable names come from the settings stage, the palettes from the play
    // stage.
    play.SaveToOpenFile(writer, settings);
    cStageData loaded;
    ASSERT_TRUE(LoadImage(writer.Bytes(), loaded));
    EXPECT_EQ(999, loaded.m_nTimeLimit);
    EXPECT_EQ("別名", loaded.m_VarNames[0].m_strName);
    EXPECT_EQ(3u, loaded.m_PaletteBlocks.size());
    EXPECT_EQ(2u, loaded.m_Charas.size());
}

TEST(StageDataFile, OldFileGetsItsMigrations)
{
    cStageData old = SampleStage();
    // Four different sizes, so a width taken for a height or a hero size for a character size
    // would show.
    old.m_nHeroCharaW = 20;
    old.m_nHeroCharaH = 22;
    old.m_nCharaCharaW = 14;
    old.m_nCharaCharaH = 26;
    old.m_ResultLines = {1, 1, 1};
    old.m_VarNames.resize(3);
    old.m_VarNames[1].m_strName = "ライフ";
    // Version 154 is the last before 155 adds fields, so what came later is not in the bytes and
    // must be supplied on load.
    const Bytes bytes = WriteAtVersion(old, 154);

    cStageData loaded;
    // Values an old file cannot hold must come from the migrations, not from here.
    loaded.m_nHeroFlyCharaW = loaded.m_nCharaFlyCharaH = 77;
    loaded.m_nBlockAreaColor = loaded.m_bShowStartMark = 77;
    ASSERT_TRUE(LoadImage(bytes, loaded));

    // The Fly sizes are not in the file and take the matching Chara sizes, 20 and 22 for the hero.
    EXPECT_EQ(20, loaded.m_nHeroFlyCharaW);
    EXPECT_EQ(22, loaded.m_nHeroFlyCharaH);
    EXPECT_EQ(14, loaded.m_nCharaFlyCharaW);
    EXPECT_EQ(26, loaded.m_nCharaFlyCharaH);
    EXPECT_EQ(0, loaded.m_bHeroCharaBottom + loaded.m_bHeroFlyCharaBottom +
                     loaded.m_bCharaCharaBottom + loaded.m_bCharaFlyCharaBottom);
    EXPECT_EQ(1, loaded.m_nBgmValue);
    // Three stored lines are padded to five with 0, although a fresh stage has 1 in all five.
    EXPECT_EQ((std::vector<int32_t>{1, 1, 1, 0, 0}), loaded.m_ResultLines);
    EXPECT_EQ(1, loaded.m_bShowStatus);
    EXPECT_EQ(0, loaded.m_bQuickStageOver);
    EXPECT_EQ(0, loaded.m_bBgmKeep);
    EXPECT_EQ(16, loaded.m_nHeroBlockW);
    EXPECT_EQ(24, loaded.m_nHeroBlockH);
    EXPECT_EQ(16, loaded.m_nHeroFlyBlockW);
    EXPECT_EQ(16, loaded.m_nHeroFlyBlockH);
    EXPECT_EQ(1, loaded.m_bHeroBlockBottom);
    EXPECT_EQ(0, loaded.m_bHeroFlyBlockBottom);
    EXPECT_EQ(0, loaded.m_nShowBlockArea);
    EXPECT_EQ(5, loaded.m_nBlockAreaColor);
    EXPECT_EQ(16, loaded.m_nCharaBlockW);
    EXPECT_EQ(30, loaded.m_nCharaBlockH);
    EXPECT_EQ(16, loaded.m_nCharaFlyBlockW);
    EXPECT_EQ(30, loaded.m_nCharaFlyBlockH);
    EXPECT_EQ(1, loaded.m_bCharaBlockBottom);
    EXPECT_EQ(1, loaded.m_bCharaFlyBlockBottom);
    EXPECT_EQ(0, loaded.m_bShowStartMark);
    ASSERT_EQ(kStageVarCount, loaded.m_VarNames.size());
    EXPECT_EQ("ライフ", loaded.m_VarNames[1].m_strName);
    EXPECT_EQ("", loaded.m_VarNames[999].m_strName);
    EXPECT_EQ(1, loaded.FindHero());
}

TEST(StageDataFile, VariableNamesBecomeExactlyAThousandBelow754)
{
    struct Case {
        uint32_t version;
        size_t stored;
        size_t expected;
    };
    // Below 754 the list is padded or cut to 1000; from 754 on the stored length stays, even 3 or
    // 1003.
    const Case cases[] = {{753, 3, 1000}, {753, 1003, 1000}, {754, 3, 3}, {870, 1003, 1003}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        cStageData stage;
        stage.m_Charas = SampleStage().m_Charas;
        stage.m_VarNames.resize(c.stored);
        // Entry 2 exists in each case, as no list is shorter than 3, and must come through both
        // padding and cutting.
        stage.m_VarNames[2].m_strName = "x";
        cStageData loaded;
        ASSERT_TRUE(LoadImage(WriteAtVersion(stage, c.version), loaded));
        ASSERT_EQ(c.expected, loaded.m_VarNames.size());
        EXPECT_EQ("x", loaded.m_VarNames[2].m_strName);
    }
}

TEST(StageDataFile, TrailerIsWrittenFrom173AndReadUnchecked)
{
    cStageData stage = SampleStage();
    const Bytes v172 = WriteAtVersion(stage, 172);
    const Bytes v173 = WriteAtVersion(stage, 173);
    ASSERT_EQ(v172.size() + 4, v173.size());
    EXPECT_EQ(kStageTrailer, WordAt(v173, v173.size() - 4));
    EXPECT_NE(kStageTrailer, WordAt(v172, v172.size() - 4));

    cStageData loaded;
    EXPECT_TRUE(LoadImage(v172, loaded));
    Bytes wrong = v173;
    // One flipped bit makes the trailer wrong, yet the load succeeds: the word has to be there but
    // its value is not compared.
    wrong[wrong.size() - 1] ^= 0x40;
    EXPECT_TRUE(LoadImage(wrong, loaded));
    // A file that should end with the trailer but stops before it is truncated.
    EXPECT_FALSE(LoadImage(Bytes(v173.begin(), v173.end() - 4), loaded));
}

TEST(StageDataFile, TruncatedFilesFailAtEveryCut)
{
    cStageData stage = SampleStage();
    const Bytes bytes = WriteAtCurrent(stage);
    // Steps of 13 bytes let the cuts fall at differing places within a word. Near the end the step
    // is 1, so the last four cuts, which take away part or all of the trailer, are tried.
    for (size_t cut = 4; cut < bytes.size(); cut += (cut + 16 < bytes.size() ? 13 : 1)) {
        cStageData loaded;
        EXPECT_FALSE(LoadImage(Bytes(bytes.begin(), bytes.begin() + static_cast<long>(cut)), loaded)) << cut;
    }
}

TEST(StageDataFile, HostileCountsFailWithoutAllocating)
{
    cStageData stage = SampleStage();
    const Bytes bytes = WriteAtCurrent(stage);
    // Offsets of the result-line count and of the block palette count.
    cRecordWriter head;
    // Writes the start of the file again in its own order; the writer's size at a given point is
    // the offset of what comes next.
    stage.SaveBody(head);
    const size_t resultAt = head.Size();
    SavePlainList(head, stage.m_ResultLines);
    for (cStageBlock* rule : {&stage.m_OutChara, &stage.m_OutBlockChara, &stage.m_OutItem,
                              &stage.m_OutShotOwn, &stage.m_OutShotOther}) {
        rule->Save(head);
    }
    const size_t paletteAt = head.Size();
    // These checks tie the offsets to the sample's counts 5 and 3; after a layout change they fail
    // before wrong bytes are patched.
    ASSERT_EQ(5u, WordAt(bytes, resultAt));
    ASSERT_EQ(3u, WordAt(bytes, paletteAt));
    for (size_t at : {resultAt, paletteAt}) {
        // Both counts are far beyond what the remaining bytes could hold.
        for (uint32_t count : {0xFFFFFFFFu, 0x10000000u}) {
            Bytes bad = bytes;
            std::memcpy(bad.data() + at, &count, 4);
            cStageData loaded;
            cRecordReader reader = cRecordReader::FromBytes(bad);
            loaded.Load(reader);
            EXPECT_EQ(RecordError::BadCount, reader.Error()) << at;
        }
    }
}

TEST(StageDataNormalise, CameraLimitsStayInsideTheStage)
{
    struct Case {
        int32_t w, h, left, right, top, bottom;
        int32_t eLeft, eRight, eTop, eBottom;
    };
    // Upper bounds are width - 20 for left, width - 1 for right, height - 15 for top and height -
    // 1 for bottom; there is no lower bound, so a 10 by 10 stage gives -10 and -5. In the fourth
    // case INT32_MIN - 20 wraps to a large positive number and left stays 0; in the fifth,
    // INT32_MIN + 10 - 20 wraps to INT32_MAX - 9.
    const Case cases[] = {
        {100, 30, 90, 300, 20, 40, 80, 99, 15, 29},
        {100, 30, 5, 50, 1, 10, 5, 50, 1, 10},
        {10, 10, 0, 0, 0, 0, -10, 0, -5, 0},
        // Hostile stored sizes: the bounds wrap as the game's 32-bit arithmetic does.
        {INT32_MIN, INT32_MIN + 5, 0, 0, 0, 0, 0, 0, 0, INT32_MIN + 4},
        {INT32_MIN + 10, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX,
         INT32_MAX - 9, INT32_MIN + 9, INT32_MAX - 14, INT32_MAX},
    };
    for (const Case& c : cases) {
        cStageData stage;
        stage.m_nStageW = c.w;
        stage.m_nStageH = c.h;
        stage.m_nLimitLeft = c.left;
        stage.m_nLimitRight = c.right;
        stage.m_nLimitTop = c.top;
        stage.m_nLimitBottom = c.bottom;
        stage.Normalise();
        EXPECT_EQ(c.eLeft, stage.m_nLimitLeft);
        EXPECT_EQ(c.eRight, stage.m_nLimitRight);
        EXPECT_EQ(c.eTop, stage.m_nLimitTop);
        EXPECT_EQ(c.eBottom, stage.m_nLimitBottom);
    }
}

TEST(StageDataNormalise, SpeedLevelDerivation)
{
    struct Case {
        int32_t level;
        int32_t steps;
        double perFrame;
        double perStep;
    };
    // Up to 10 the level is the number of steps and the speed per frame is 6 times that. From 11
    // to 19 the steps are level - 10 and the frame speed stays 60, so level 15 has 5 steps of 12.
    const Case cases[] = {{1, 1, 6, 6}, {10, 10, 60, 6}, {11, 1, 60, 60}, {15, 5, 60, 12},
                          {19, 9, 60, 60.0 / 9},
                          // Above the editor's 19 a level plays as 19; the stage keeps it.
                          {20, 9, 60, 60.0 / 9}, {INT32_MAX, 9, 60, 60.0 / 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        cStageData stage;
        stage.SetSpeedLevel(c.level);
        EXPECT_EQ(c.level, stage.m_nSpeedLevel);
        EXPECT_EQ(c.steps, stage.m_nSubSteps);
        EXPECT_EQ(c.steps, stage.m_dSubSteps);
        EXPECT_EQ(c.steps * c.steps, stage.m_dSubSteps2);
        EXPECT_EQ(6 * c.steps, stage.m_nFrames6);
        EXPECT_EQ(8 * c.steps, stage.m_nSubSteps8);
        EXPECT_EQ(c.perFrame, stage.m_dSpeedLimitFrame);
        EXPECT_DOUBLE_EQ(c.perStep, stage.m_dSpeedLimit);
        // Gravity goes down with the square of the steps: 10 steps give 0.4 / 100 = 0.004. The
        // near comparison allows for rounding.
        EXPECT_DOUBLE_EQ(0.4 / (c.steps * c.steps), stage.m_dGravity);
    }
    // A fresh stage is level 10 with nothing derived yet; its first save derives.
    cStageData stage;
    EXPECT_EQ(0, stage.m_nSubSteps);
    // The bytes are thrown away; saving is called for what it does to the stage itself.
    WriteAtCurrent(stage);
    EXPECT_EQ(10, stage.m_nSubSteps);
    EXPECT_EQ(80, stage.m_nSubSteps8);
    EXPECT_DOUBLE_EQ(0.004, stage.m_dGravity);
}

class cMusicLimits final : public cCommandLimits {
public:
    // Four music entries make indices 0 to 3 valid.
    size_t DatabaseCount(DbList list) const override { return list == DbList::Bgm ? 4 : 100; }
    std::vector<int32_t> SwordFrameTimes(size_t) const override { return {}; }
};

TEST(StageDataNormalise, SpeedLevelsOutsideTheEditorsRangePlayAsItsNearestAndAreReported)
{
    cTempDir root;
    // The root must point to the temporary folder before the log is opened, or the report would go
    // elsewhere.
    SetGameRoot(root.Path().string());
    ResetLogsForTest();
    ASSERT_EQ(1, OpenReportLog("Report_Game.txt"));
    for (auto [level, steps] : {std::pair{19, 9}, {6410, 9}, {INT32_MAX, 9}, {0, 1}, {-1, 1}, {INT32_MIN, 1}}) {
        SCOPED_TRACE(level);
        cStageData stage;
        stage.m_nSpeedLevel = level;
        stage.Normalise();
        EXPECT_EQ(level, stage.m_nSpeedLevel);   // the stored level stays
        EXPECT_EQ(steps, stage.m_nSubSteps);
        EXPECT_EQ(6 * steps, stage.m_nFrames6);
        EXPECT_DOUBLE_EQ(0.4 / (steps * steps), stage.m_dGravity);
    }
    const std::string report = root.ReadFile("Report_Game.txt");
    // 19 is within the range and must leave no line, although it plays with the same 9 steps as
    // 6410.
    EXPECT_EQ(std::string::npos, report.find("speed level of 19 ")) << report;
    EXPECT_NE(std::string::npos, report.find("Stage: a speed level of 6410 is played with 19\n")) << report;
    EXPECT_NE(std::string::npos, report.find("Stage: a speed level of 2147483647 is played with 19\n")) << report;
    EXPECT_NE(std::string::npos, report.find("Stage: a speed level of 0 is played with 1\n")) << report;
    EXPECT_NE(std::string::npos, report.find("Stage: a speed level of -1 is played with 1\n")) << report;
    EXPECT_NE(std::string::npos, report.find("Stage: a speed level of -2147483648 is played with 1\n")) << report;
    // Log and root are shared by the whole process; they are put back so a later test does not
    // write into the removed folder.
    ResetLogsForTest();
    SetGameRoot("");
}

// Settings play cannot take from a file: hit-area sizes beyond the widest map (either
// sign) are bounded to it, a gravity that is no finite number is the default; each
// reported once, in range values left alone and not reported.
TEST(StageDataNormalise, AreaSizesBeyondTheMapAndNonFiniteGravityAreBoundedAndReported)
{
    // Comes to 262784, the bound that the expected area lines show.
    constexpr int32_t kWidestMap = (8192 + 2 * 10) * 32;   // blocks and both border bands, in dots
    cTempDir root;
    SetGameRoot(root.Path().string());
    ResetLogsForTest();
    ASSERT_EQ(1, OpenReportLog("Report_Game.txt"));
    cStageData stage;
    // INT32_MIN has no positive counterpart in 32 bits, so the bound cannot be found by turning
    // the sign. The result keeps the sign: -262784.
    stage.m_nHeroBlockH = INT32_MIN;
    stage.m_nHeroBlockW = INT32_MAX;
    stage.m_nCharaShotH = kWidestMap + 1;
    stage.m_nItemW = -kWidestMap;          // in range: kept
    stage.m_nHeroItemW = kWidestMap;       // in range: kept
    // NaN compares false with any number, so a plain range check would not catch it.
    stage.m_dBaseGravity = std::nan("");
    stage.Normalise();
    EXPECT_EQ(-kWidestMap, stage.m_nHeroBlockH);
    EXPECT_EQ(kWidestMap, stage.m_nHeroBlockW);
    EXPECT_EQ(kWidestMap, stage.m_nCharaShotH);
    EXPECT_EQ(-kWidestMap, stage.m_nItemW);
    EXPECT_EQ(kWidestMap, stage.m_nHeroItemW);
    EXPECT_EQ(0.4, stage.m_dBaseGravity);
    EXPECT_DOUBLE_EQ(0.004, stage.m_dGravity);
    stage.Normalise();   // nothing left to bound: no second report
    for (double g : {HUGE_VAL, -HUGE_VAL}) {
        cStageData other;
        other.m_dBaseGravity = g;
        other.Normalise();
        EXPECT_EQ(0.4, other.m_dBaseGravity);
    }
    const std::string report = root.ReadFile("Report_Game.txt");
    const char* lines[] = {"Stage: a hero block height of -2147483648 is played with -262784\n",
                           "Stage: a hero block width of 2147483647 is played with 262784\n",
                           "Stage: a character shot height of 262785 is played with 262784\n",
                           "Stage: a base gravity of nan is played with 0.4\n",
                           "Stage: a base gravity of inf is played with 0.4\n",
                           "Stage: a base gravity of -inf is played with 0.4\n"};
    for (const char* line : lines) {
        // A second search from just behind the first hit shows whether the line was written twice.
        const size_t at = report.find(line);
        EXPECT_NE(std::string::npos, at) << line << report;
        if (at != std::string::npos) {
            EXPECT_EQ(std::string::npos, report.find(line, at + 1)) << line << report;
        }
    }
    EXPECT_EQ(std::string::npos, report.find("item width")) << report;
    EXPECT_EQ(std::string::npos, report.find("hero item area width")) << report;
    ResetLogsForTest();
    SetGameRoot("");
}

TEST(StageDataNormalise, MusicIndexPastTheListBecomesNone)
{
    cMusicLimits limits;
    SetCommandLimits(&limits);
    // With four entries 3 is the last valid index; 4 and -1 both become 0.
    for (auto [bgm, expected] : {std::pair{3, 3}, {4, 0}, {-1, 0}}) {
        cStageData stage;
        stage.m_nBgm = bgm;
        stage.Normalise();
        EXPECT_EQ(expected, stage.m_nBgm) << bgm;
    }
    // The limits object is local, so the global pointer must be cleared before it goes out of
    // scope.
    SetCommandLimits(nullptr);
}

TEST(StageDataNormalise, PaletteEntryZeroIsResetAndListsHoldTwo)
{
    // A file whose palettes hold one entry each, entry 0 with a graphic and a name.
    cCharaDef named;
    named.m_strName = "ゼロ";
    named.m_wGraphicIndex = 9;
    cRecordWriter writer;
    cStageData one = SampleStage();
    // The file is put together by hand in stage order, because each palette count has to be chosen
    // here: one block, one character and no items.
    one.SaveBody(writer);
    SavePlainList(writer, one.m_ResultLines);
    for (cStageBlock* rule : {&one.m_OutChara, &one.m_OutBlockChara, &one.m_OutItem, &one.m_OutShotOwn,
                              &one.m_OutShotOther}) {
        rule->Save(writer);
    }
    cBlockDef block;
    block.m_wGraphicIndex = 9;
    writer.WriteU32(1);
    block.Save(writer);
    writer.WriteU32(1);
    named.Save(writer);
    writer.WriteU32(0);
    for (int i = 0; i < 3; ++i) writer.WriteU32(0);   // no placements
    SaveRecordList(writer, one.m_Backgrounds);
    SaveRecordList(writer, one.m_VarNames);
    writer.WriteU32(kStageTrailer);

    cStageData loaded;
    ASSERT_TRUE(LoadImage(writer.Bytes(), loaded));
    // The lists are filled up to two entries, the item list from none, and entry 0 loses the
    // graphic 9 it had in the file.
    ASSERT_EQ(2u, loaded.m_PaletteBlocks.size());
    ASSERT_EQ(2u, loaded.m_PaletteCharas.size());
    ASSERT_EQ(2u, loaded.m_PaletteItems.size());
    EXPECT_EQ(0, loaded.m_PaletteBlocks[0].m_wGraphicIndex);
    EXPECT_EQ(0, loaded.m_PaletteCharas[0].m_wGraphicIndex);
    EXPECT_EQ("", loaded.m_PaletteCharas[0].m_strName);
    EXPECT_EQ(1, loaded.m_PaletteCharas[1].m_byKind);   // a filled entry has the defaults
    EXPECT_FALSE(loaded.HasHero());
}

TEST(StageDataHero, FirstPlacedPlayerWithAGraphic)
{
    // Kind 0 is a player and kind 1 a computer character.
    auto chara = [](int16_t graphic, uint8_t kind) {
        cCharaDef c;
        c.m_wGraphicIndex = graphic;
        c.m_byKind = kind;
        return c;
    };
    struct Case {
        std::vector<cCharaDef> charas;
        int32_t hero;
    };
    // In the last case index 0 is a computer character, 1 a player without a graphic, and 2 the
    // first that meets both conditions; 3 would too but comes later.
    const Case cases[] = {
        {{}, -1},
        {{chara(0, 0)}, -1},                         // a player without a graphic
        {{chara(3, 1)}, -1},                         // computer characters only
        {{chara(3, 1), chara(0, 0), chara(2, 0), chara(4, 0)}, 2},
    };
    for (const Case& c : cases) {
        cStageData stage;
        stage.m_Charas = c.charas;
        EXPECT_EQ(c.hero, stage.FindHero());
        EXPECT_EQ(c.hero != -1, stage.HasHero());
    }
}

TEST(StageDataReset, FreshStageValues)
{
    cStageData stage;
    EXPECT_EQ(60, stage.m_nFps);
    EXPECT_EQ(200, stage.m_nTimeLimit);
    EXPECT_EQ(10, stage.m_nSpeedLevel);
    EXPECT_EQ(0.4, stage.m_dBaseGravity);
    EXPECT_EQ(1, stage.m_bShowStartMark);
    EXPECT_EQ(30, stage.m_nCharaShotHitW);
    EXPECT_EQ(1, stage.m_nShotExtra5);
    // A fresh block palette has entry 0 alone, whereas a loaded one is filled up to two.
    EXPECT_EQ(1u, stage.m_PaletteBlocks.size());
    ASSERT_EQ(1u, stage.m_Backgrounds.size());
    EXPECT_EQ(1, stage.m_Backgrounds[0].m_bFillColor);
    EXPECT_EQ(16, stage.m_Backgrounds[0].m_nFillColor);
    EXPECT_EQ((std::vector<int32_t>{1, 1, 1, 1, 1}), stage.m_ResultLines);
    EXPECT_EQ(1, stage.m_OutShotOwn.m_bOutBottom);
    EXPECT_EQ(10, stage.m_OutShotOther.m_nOutLeft);
    EXPECT_EQ(0, stage.m_OutChara.m_bOutLeft);
}

} // namespace
} // namespace tv::test
