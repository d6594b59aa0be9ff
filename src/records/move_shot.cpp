/*
 * Reads, writes and brings up to date the movement and shot parts of a command, and computes
 * firing offsets and shot directions. Loading runs in a fixed order: Fields reads what the file's
 * version holds, Migrate fills in or converts what older versions lacked or meant differently, and
 * then stored numbers out of range are repaired. The effect check needs the command limits
 * installed through SetCommandLimits and is skipped while there are none.
 */
#include "records/move_shot.h"

#include <algorithm>
#include <atomic>

#include "records/command_limits.h"
#include "records/load_repairs.h"

namespace tv {

namespace {
std::atomic<const cCommandLimits*> s_pLimits{nullptr};
} // namespace

// Only the pointer is kept, so the limits must stay alive until another pointer or null is set.
void SetCommandLimits(const cCommandLimits* limits) { s_pLimits = limits; }
const cCommandLimits* GetCommandLimits() { return s_pLimits; }

void cEdMove::Fields(cFieldVisitor& v, uint32_t version)
{
    v.U8(m_byDirMode);
    v.U8(m_byDirection);
    v.I16(m_wAngle);
    v.I16(m_wAnglePerClone);
    if (version >= 158) v.U8(m_byAngleMirror);
    v.U8(m_byUseX);
    v.U8(m_byUseY);
    v.I16(m_wTargetBlockX);
    v.I16(m_wTargetBlockY);
    v.I16(m_wTargetDotX);
    v.I16(m_wTargetDotY);
    v.U8(m_byCoordMode);
    v.U8(m_byArrive);
    v.U8(m_byNoX);
    v.U8(m_byNoY);
    v.U8(m_byMirrorX);
    v.U8(m_byMirrorY);
    v.U8(m_byReverseOnTurn);
    v.U8(m_bySnap);
    if (version >= 162) v.U8(m_byKeepFacing);
    v.U8(m_byTiming);
    v.I16(m_wSpeed);
    v.I16(m_wSpeedPerClone);
    v.I16(m_wDistance);
    v.I16(m_wDistancePerClone);
    if (version >= 159) v.U8(m_byDistanceUnit);
    v.I16(m_wRadius);
    v.I16(m_wRadiusPerClone);
    v.U8(m_byInertia);
    v.I16(m_wMaxSpeed);
    v.F64(m_dBrake);
    if (version >= 162) v.U8(m_byAnimeChoice);
    if (version >= 767) v.U8(m_byTargetSlot);
}

void cEdMove::Load(cRecordReader& reader)
{
    LoadBody(reader);
    // After a failed read the fields may be only partly filled, so they are neither migrated nor
    // reported as repairs.
    if (!reader.Ok()) return;
    Migrate(reader.Version());
    RepairTargetSlot(m_byTargetSlot, "its movement's target slot");
}

void cEdMove::Migrate(uint32_t fileVersion)
{
    if (fileVersion >= g_DataVersion) return;
    // The member starts at 1, so an older file needs an explicit 0 here.
    if (fileVersion < 158) m_byAngleMirror = 0;
    if (fileVersion < 159) m_byDistanceUnit = 0;
    if (fileVersion < 162) {
        m_byKeepFacing = 0;
        m_byAnimeChoice = 0;
    }
    // The command's own animation got its own choice after the standing one.
    if (fileVersion < 830 && m_byAnimeChoice == 1) m_byAnimeChoice = 2;
}

void cEdShot::Fields(cFieldVisitor& v, uint32_t version)
{
    v.U8(m_byCount);
    v.U8(m_byFormation);
    v.Arr(m_wFormationParam);
    if (version >= 671) v.U8(m_byAimAt);
    v.U8(m_byDirection);
    v.U8(m_byAimTarget);
    if (version >= 767) v.U8(m_byAimSlot);
    v.I16(m_wAngle);
    v.I16(m_wAngleStep);
    if (version >= 158) v.U8(m_byAngleMirror);
    v.I16(m_wAngleRandom);
    v.U8(m_byTurnWithAngle);
    v.U8(m_byClones);
    v.I16(m_wOffsetX);
    v.I16(m_wOffsetStepX);
    v.I16(m_wOffsetY);
    v.I16(m_wOffsetStepY);
    v.U8(m_byMirrorX);
    v.U8(m_byMirrorY);
    v.U16(m_wGraphic);
    v.U8(m_byZ);
    v.U8(m_byInvisible);
    v.U8(m_byShooterGroup);
    v.U8(m_byGroup);
    v.U8(m_byShotExtraA);
    v.U8(m_bySize);
    v.U8(m_byShotExtraB);
    v.U8(m_byPattern);
    v.Arr(m_wPatternParam);
    if (version >= 767) v.U8(m_byHomingSlot);
    // A version 211 file holds this byte, so it must be read here, although Migrate then replaces
    // it with a value derived from the pattern for versions before 212.
    if (version >= 211) v.U8(m_byMoveWithScroll);
    v.I16(m_wSpeed);
    v.I16(m_wSpeedStep);
    if (version >= 213) {
        v.U8(m_byAccel);
        v.I16(m_wAccel);
        v.I16(m_wAccelStep);
    }
    v.I16(m_wRange);
    v.U8(m_byRangeLimit);
    v.I16(m_wRangeStep);
    v.U8(m_byStopAtRange);
    v.U8(m_byLifeLimit);
    v.I16(m_wLife);
    v.I16(m_wLifeStep);
    v.U8(m_byThroughBlocks);
    v.U8(m_byPierce);
    if (version >= 636) v.U8(m_byPierceBlock);
    v.U8(m_byShotHit);
    v.U8(m_byVanish);
    v.I32(m_nPower);
    v.I16(m_wShotExtraC);
    v.I8(m_byImpact);
    v.I16(m_wEffect);
    v.U8(m_byItemPalette);
    v.I16(m_wItemIndex);
    v.U8(m_byBlockMode);
    v.U8(m_byNoBlockOnHero);
    if (version >= 197) v.U8(m_byNoBlockOnChara);
    v.U8(m_bySummonPalette);
    v.I16(m_wSummonIndex);
    v.U8(m_byGroupFrom);
    v.U8(m_byNoScore);
    v.U8(m_byFaceOpposite);
    if (version >= 762) {
        v.U8(m_byAttackTriggers);
        v.U8(m_byAttackFlowId);
    }
}

void cEdShot::Load(cRecordReader& reader)
{
    LoadBody(reader);
    if (!reader.Ok()) return;
    Migrate(reader.Version());
    ValidateShot();
}

void cEdShot::Save(cRecordWriter& writer)
{
    // Saving repairs the record in memory as well, so the written shot and the one still held
    // agree.
    ValidateShot();
    SaveBody(writer);
}

void cEdShot::Migrate(uint32_t fileVersion)
{
    if (fileVersion >= g_DataVersion) return;
    if (fileVersion < 158) m_byAngleMirror = 0;
    // Older files had one switch for both cases, so the newer one takes the value just read for
    // the hero.
    if (fileVersion < 197) m_byNoBlockOnChara = m_byNoBlockOnHero;
    // Homing flights were carried by the scroll before the switch existed.
    if (fileVersion < 212) m_byMoveWithScroll = (m_byPattern >= 4 && m_byPattern <= 7) ? 1 : 0;
    if (fileVersion < 213) {
        m_byAccel = 0;
        m_wAccel = 0;
        m_wAccelStep = 0;
    }
    if (fileVersion < 636) m_byPierceBlock = m_byPierce;
    if (fileVersion <= 670) m_byAimAt = 0;
}

void cEdShot::ValidateShot()
{
    // Read as a signed byte, so 128 to 255 count as negative: 200 is -56 and becomes 1, while 127
    // stays.
    if (static_cast<int8_t>(m_bySize) <= 0) m_bySize = 1;
    RepairTargetSlot(m_byAimSlot, "its shot's aim slot");
    RepairTargetSlot(m_byHomingSlot, "its shot's homing slot");
    if (const cCommandLimits* limits = GetCommandLimits()) {
        // A negative index counts as too large.
        const uint32_t effect = static_cast<uint32_t>(static_cast<int32_t>(m_wEffect));
        const size_t count = limits->DatabaseCount(DbList::Effect);
        // With an empty database even index 0 comes in here; NoteRepair then drops the note
        // because the value stays 0.
        if (effect >= count) {
            NoteRepair("its shot's hit effect", DbListName(DbList::Effect), m_wEffect, count, 0);
            m_wEffect = 0;
        }
    }
}

int cEdShot::OffsetX(int clone, int facing) const
{
    // With offset 4 and step 8, clone 2 fires at 20, or at -20 when facing right with the mirror
    // on. The step is mirrored together with the base offset.
    const int offset = clone * m_wOffsetStepX + m_wOffsetX;
    return (facing == 1 && m_byMirrorX) ? -offset : offset;
}

int cEdShot::OffsetY(int clone, int facing) const
{
    const int offset = clone * m_wOffsetStepY + m_wOffsetY;
    return (facing == 1 && m_byMirrorY) ? -offset : offset;
}

// Keys 1 to 8 go through the table; neutral and numbers outside 0 to 9 give the direction the
// character faces. Any direction gives 0 in replays up to version 777 and the facing direction in
// 778 and 779; later replays and live play follow allowAny.
int KeyDirToShotDir(int key, bool allowAny, int facing, uint32_t replayVersion)
{
    // Shot directions of the keys 1-8: left, right, up, down, up-left, down-left,
    // up-right, down-right.
    static constexpr int s_KeyDirs[9] = {0, 2, 3, 6, 7, 8, 9, 10, 11};
    const int sideways = facing == 1 ? 3 : 2;
    if (key >= 1 && key <= 8) return s_KeyDirs[key];
    if (key == 9) {
        // 0 means no replay and has to be excluded first, or live play would pass the test for
        // versions up to 777.
        if (replayVersion != 0) {
            if (replayVersion <= 777) return 0;
            if (replayVersion <= 779) return sideways;
        }
        return allowAny ? 0 : sideways;
    }
    return sideways;
}

} // namespace tv
