/*
 * Checks the movement and shot parts of a command on their own, without the command around them.
 * LoadedAt writes a part at a chosen format version and reads it back, which shows how fields that
 * a version did not have, or used differently, are filled in. The remaining tests cover the repair
 * of bad values on save and on load, the offsets of cloned shots, and the conversion of key
 * directions to shot directions.
 */
#include <gtest/gtest.h>

#include "records/flow_test_helpers.h"
#include "records/move_shot.h"

namespace tv::test {
namespace {

// Takes the part by value, so writing it cannot change the caller's object. The tests below rely
// on this when they alter one field of the same stored part and load it again.
template <class T>
T LoadedAt(T stored, uint32_t version)
{
    T loaded;
    EXPECT_TRUE(LoadFrom(loaded, WriteAtVersion(stored, version)));
    return loaded;
}

TEST(MovePart, OldFilesGetTheValuesTheyMeant)
{
    // The flags are set to 1 so that a value that is dropped on load can be told from one that is
    // carried over; m_wMaxSpeed is the one expected to survive at 150.
    cEdMove stored;
    stored.m_byKeepFacing = 1;
    stored.m_byAnimeChoice = 1;
    stored.m_byDistanceUnit = 1;
    stored.m_wMaxSpeed = 77;
    cEdMove move = LoadedAt(stored, 150);
    EXPECT_EQ(move.m_byAngleMirror, 0);   // a new part would say 1
    EXPECT_EQ(move.m_byDistanceUnit, 0);
    EXPECT_EQ(move.m_byKeepFacing, 0);
    EXPECT_EQ(move.m_byAnimeChoice, 0);
    EXPECT_EQ(move.m_wMaxSpeed, 77);

    // Choice 1 turns into 2 at version 800 but stays 1 at 830, whereas 0 and 2 keep their value in
    // the older files.
    for (auto [version, choice, expected] :
         {std::tuple{800u, 1, 2}, std::tuple{800u, 0, 0}, std::tuple{829u, 2, 2}, std::tuple{830u, 1, 1}}) {
        stored.m_byAnimeChoice = static_cast<uint8_t>(choice);
        EXPECT_EQ(LoadedAt(stored, version).m_byAnimeChoice, expected) << version;
    }
}

TEST(ShotPart, OldFilesGetTheValuesTheyMeant)
{
    cEdShot stored;
    stored.m_byNoBlockOnHero = 1;
    stored.m_byPattern = 5;
    stored.m_byPierce = 1;
    stored.m_byAccel = 1;
    stored.m_wAccel = 9;
    stored.m_byAimAt = 2;
    // At 150 newer fields are derived from older ones: the hero flag also sets m_byNoBlockOnChara,
    // m_byPierce sets m_byPierceBlock, and pattern 5 sets m_byMoveWithScroll. Acceleration and aim
    // are reset although values were stored.
    cEdShot shot = LoadedAt(stored, 150);
    EXPECT_EQ(shot.m_byAngleMirror, 0);
    EXPECT_EQ(shot.m_byNoBlockOnChara, 1);
    EXPECT_EQ(shot.m_byMoveWithScroll, 1);
    EXPECT_EQ(shot.m_byAccel, 0);
    EXPECT_EQ(shot.m_wAccel, 0);
    EXPECT_EQ(shot.m_byPierceBlock, 1);
    EXPECT_EQ(shot.m_byAimAt, 0);

    stored.m_byPattern = 8;
    stored.m_byMoveWithScroll = 1;
    shot = LoadedAt(stored, 211);
    EXPECT_EQ(shot.m_byMoveWithScroll, 0);   // only homing flights were carried

    // With m_byPierce still 1, a zero here shows that 636 reads the stored field and no longer
    // derives it. Acceleration is kept by then, but the aim is kept only in the 671 load.
    stored.m_byPierceBlock = 0;
    shot = LoadedAt(stored, 636);
    EXPECT_EQ(shot.m_byPierceBlock, 0);
    EXPECT_EQ(shot.m_byAccel, 1);
    EXPECT_EQ(shot.m_byAimAt, 0);
    EXPECT_EQ(LoadedAt(stored, 671).m_byAimAt, 2);
}

TEST(ShotPart, ValidationOnLoadAndSave)
{
    // The limits object is not passed to the shot, yet the effect check depends on its counts:
    // with three entries, 2 is valid, while 3 and -1 become 0.
    cFakeLimits limits;
    limits.m_Counts = {{DbList::Effect, 3}};
    for (auto [size, effect, expectSize, expectEffect] :
         {std::tuple{0, 2, 1, 2}, std::tuple{0x80, 3, 1, 0}, std::tuple{0xFF, -1, 1, 0}, std::tuple{5, 0, 5, 0}}) {
        cEdShot shot;
        shot.m_bySize = static_cast<uint8_t>(size);
        shot.m_wEffect = static_cast<int16_t>(effect);
        // Saving repairs the shot itself, not just the bytes, so the checks below look at the
        // object that was written.
        const Bytes saved = WriteAtCurrent(shot);
        EXPECT_EQ(shot.m_bySize, expectSize);
        EXPECT_EQ(shot.m_wEffect, expectEffect);

        // The same values in a file are repaired as they load.
        Bytes file = saved;
        // The saved bytes already hold the repaired size, so the bad one has to be patched back
        // in. Its position is 8 plus the sizes of the fields listed before it, which holds only
        // while fields are written in FieldRefs order without padding.
        size_t offset = 8;   // version word, field count
        for (const FieldRef& field : shot.FieldRefs()) {
            if (field.pData == &shot.m_bySize) break;
            offset += field.nCount * field.nSize;
        }
        file.at(offset) = static_cast<uint8_t>(size);
        cEdShot raw;
        ASSERT_TRUE(LoadFrom(raw, file));
        EXPECT_EQ(raw.m_bySize, expectSize);
    }
}

TEST(ShotPart, CloneOffsetsMirrorForARightFacingShooter)
{
    cEdShot shot;
    shot.m_wOffsetX = 8;
    shot.m_wOffsetStepX = 16;
    shot.m_wOffsetY = -3;
    shot.m_wOffsetStepY = 2;
    shot.m_byMirrorX = 1;
    // Clone 2 sits at 8 + 2 * 16 = 40 and, mirrored, at -40. Vertically it is -3 + 2 * 2 = 1.
    // Facing 0 is never mirrored.
    EXPECT_EQ(shot.OffsetX(2, 0), 40);
    EXPECT_EQ(shot.OffsetX(2, 1), -40);
    EXPECT_EQ(shot.OffsetY(2, 1), 1);
    shot.m_byMirrorX = 0;
    shot.m_byMirrorY = 1;
    EXPECT_EQ(shot.OffsetX(2, 1), 40);
    EXPECT_EQ(shot.OffsetY(2, 1), -1);
    EXPECT_EQ(shot.OffsetY(2, 0), 1);
}

TEST(ShotPart, KeyDirectionsAsShotDirections)
{
    struct cCase {
        int nKey;
        bool bAllowAny;
        int nFacing;
        uint32_t nReplay;
        int nExpected;
    };
    // Key 0 follows the facing and key 1 opposes it, with 2 for facing 0 and 3 for facing 1; keys
    // 3 to 8 map to key + 3. Key 9 gives 0 when any direction is allowed and the facing direction
    // otherwise. Replay 777 gives 0 even when it is not allowed, 778 and 779 give the facing even
    // when it is, and 780 behaves like 0. An unknown key such as 42 falls back to the facing.
    const cCase cases[] = {
        {0, false, 1, 0, 3}, {0, false, 0, 0, 2}, {1, false, 1, 0, 2}, {2, false, 0, 0, 3},
        {3, false, 0, 0, 6}, {4, false, 0, 0, 7}, {5, false, 0, 0, 8}, {6, false, 0, 0, 9},
        {7, false, 0, 0, 10}, {8, false, 0, 0, 11},
        {9, false, 0, 0, 2}, {9, true, 0, 0, 0}, {9, false, 1, 0, 3},
        // Replays keep the meaning "any direction" had when they were recorded.
        {9, false, 0, 777, 0}, {9, true, 1, 778, 3}, {9, true, 0, 779, 2},
        {9, true, 0, 780, 0}, {9, false, 0, 780, 2},
        {42, true, 1, 0, 3},
    };
    for (const cCase& c : cases) {
        EXPECT_EQ(KeyDirToShotDir(c.nKey, c.bAllowAny, c.nFacing, c.nReplay), c.nExpected)
            << c.nKey << " " << c.bAllowAny << " " << c.nFacing << " " << c.nReplay;
    }
}

} // namespace
} // namespace tv::test
