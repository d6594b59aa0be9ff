#pragma once
// The movement part and the shot part of a command: plain records, optional in a
// command, copied with it.
#include <cstddef>
#include <cstdint>

#include "records/data_record.h"

namespace tv {

// The target slots every character has; stored slot numbers count them from 0.
inline constexpr size_t kTargetSlots = 4;

class cEdMove : public cTypedRecord<cEdMove> {
public:
    uint8_t m_byDirMode = 0;
    uint8_t m_byDirection = 0;
    int16_t m_wAngle = 0;
    int16_t m_wAnglePerClone = 0;
    uint8_t m_byAngleMirror = 1;
    uint8_t m_byUseX = 1;
    uint8_t m_byUseY = 1;
    int16_t m_wTargetBlockX = 0;
    int16_t m_wTargetBlockY = 0;
    int16_t m_wTargetDotX = 0;
    int16_t m_wTargetDotY = 0;
    uint8_t m_byCoordMode = 0;
    uint8_t m_byArrive = 1;
    uint8_t m_byNoX = 0;
    uint8_t m_byNoY = 0;
    uint8_t m_byMirrorX = 1;
    uint8_t m_byMirrorY = 0;
    uint8_t m_byReverseOnTurn = 1;
    uint8_t m_bySnap = 0;
    uint8_t m_byKeepFacing = 0;
    uint8_t m_byTiming = 0;
    int16_t m_wSpeed = 10;
    int16_t m_wSpeedPerClone = 0;
    int16_t m_wDistance = 0;
    int16_t m_wDistancePerClone = 0;
    uint8_t m_byDistanceUnit = 0;
    int16_t m_wRadius = 0;
    int16_t m_wRadiusPerClone = 0;
    uint8_t m_byInertia = 0;
    int16_t m_wMaxSpeed = 0;
    double m_dBrake = 1.0;
    uint8_t m_byAnimeChoice = 0;   // 0 moving, 1 standing, 2 the command's animation
    uint8_t m_byTargetSlot = 0;    // 0-3

    void Fields(cFieldVisitor& v, uint32_t version) override;
    void Load(cRecordReader& reader) override;
    void Migrate(uint32_t fileVersion);
};

class cEdShot : public cTypedRecord<cEdShot> {
public:
    // The flags a flying shot's every sub-step reads come first, in one cache line
    // with the shot's own hot fields (the file order is the one Fields gives).
    uint8_t m_byPattern = 0;      // shot: movement pattern; sword: sword type
    uint8_t m_byLifeLimit = 0;
    uint8_t m_byRangeLimit = 0;
    uint8_t m_byStopAtRange = 0;
    uint8_t m_byThroughBlocks = 0;
    uint8_t m_byCount = 0;
    uint8_t m_byFormation = 0;
    int16_t m_wFormationParam[3] = {0, 0, 0};
    uint8_t m_byAimAt = 0;
    uint8_t m_byDirection = 0;
    uint8_t m_byAimTarget = 0;
    uint8_t m_byAimSlot = 0;      // 0-3
    int16_t m_wAngle = 0;
    int16_t m_wAngleStep = 0;
    uint8_t m_byAngleMirror = 1;
    int16_t m_wAngleRandom = 0;
    uint8_t m_byTurnWithAngle = 0;
    uint8_t m_byClones = 0;
    int16_t m_wOffsetX = 0;
    int16_t m_wOffsetStepX = 0;
    int16_t m_wOffsetY = 0;
    int16_t m_wOffsetStepY = 0;
    uint8_t m_byMirrorX = 1;
    uint8_t m_byMirrorY = 0;
    uint16_t m_wGraphic = 0;
    uint8_t m_byZ = 0;
    uint8_t m_byInvisible = 0;
    uint8_t m_byShooterGroup = 1;
    uint8_t m_byGroup = 0;
    uint8_t m_byShotExtraA = 0;   // stored and copied only
    uint8_t m_bySize = 1;
    uint8_t m_byShotExtraB = 0;   // stored and copied only
    int16_t m_wPatternParam[3] = {0, 0, 0};
    uint8_t m_byHomingSlot = 0;   // 0-3
    uint8_t m_byMoveWithScroll = 0;
    int16_t m_wSpeed = 0;
    int16_t m_wSpeedStep = 0;
    uint8_t m_byAccel = 0;
    int16_t m_wAccel = 0;
    int16_t m_wAccelStep = 0;
    int16_t m_wRange = 0;
    int16_t m_wRangeStep = 0;
    int16_t m_wLife = 0;
    int16_t m_wLifeStep = 0;
    uint8_t m_byPierce = 0;
    uint8_t m_byPierceBlock = 0;
    uint8_t m_byShotHit = 0;
    uint8_t m_byVanish = 0;
    int32_t m_nPower = 0;
    int16_t m_wShotExtraC = 0;    // stored and copied only
    int8_t m_byImpact = 0;
    int16_t m_wEffect = 0;
    uint8_t m_byItemPalette = 0;  // 0 none, 1 common, 2 stage
    int16_t m_wItemIndex = 0;
    uint8_t m_byBlockMode = 0;
    uint8_t m_byNoBlockOnHero = 0;
    uint8_t m_byNoBlockOnChara = 0;
    uint8_t m_bySummonPalette = 0;  // 0 common, 1 stage
    int16_t m_wSummonIndex = 0;
    uint8_t m_byGroupFrom = 0;
    uint8_t m_byNoScore = 0;
    uint8_t m_byFaceOpposite = 0;
    uint8_t m_byAttackTriggers = 0;
    uint8_t m_byAttackFlowId = 0;

    void Fields(cFieldVisitor& v, uint32_t version) override;
    void Load(cRecordReader& reader) override;
    void Save(cRecordWriter& writer) override;
    void Migrate(uint32_t fileVersion);

    // Size at least 1; an effect index outside the database becomes 0; a slot past
    // the target slots becomes slot 0.
    void ValidateShot();

    // The firing offset of clone n (0 for the first) for a shooter facing `facing`
    // (0 left, 1 right).
    int OffsetX(int clone, int facing) const;
    int OffsetY(int clone, int facing) const;
};

// An input direction (key numbering 0 neutral ... 9 any direction) as a shot
// direction. replayVersion is the data version of the replay being played back, or
// 0 outside replay playback: old replays fixed the meaning of "any direction".
int KeyDirToShotDir(int key, bool allowAny, int facing, uint32_t replayVersion = 0);

} // namespace tv
