#pragma once
// Conversions between the units of game data (half blocks, blocks, tenths of a
// second, per-frame amounts) and those of play (dots, sub-steps), the start speed of
// a jump of a wanted height and the placement of an object on a block cell.
#include <cstdint>

#include "records/compat_switches.h"

namespace tv {

class cObjBase;
class cStageData;
struct ScrollAxis;

inline constexpr int kHalfBlockDots = 16;

// Half blocks to dots.
int HblToDot(int8_t h);
// Friction per sub-step from a per-frame "stop" value in hundredths.
double FrictionFromStop(uint16_t stop, double dSubSteps);

// The settings a jump needs: sub-steps per frame (double and integer), gravity per
// sub-step and per frame, and the old hero jump scaling switch.
struct JumpPhysics {
    double m_dSubSteps = 1;
    int m_nSubSteps = 1;
    double m_dGravity = 0.4;
    double m_dFrameGravity = 0.4;
    int m_bHeroScale = 0;
};

// From the live stage and the game's behaviour switches.
JumpPhysics PlayJumpPhysics(const cStageData& stage, const cCompatSwitches& compat);

// Start speed per sub-step (negative = up) of a jump reaching h dots; nKind 0 is the
// hero, which the old scaling switch slows down.
double JumpSpeedFromHeight(const JumpPhysics& p, double h, int nKind);
double JumpSpeedFromHbl(const JumpPhysics& p, int8_t h, int nKind);
// Sub-steps until a jump of start speed v stops rising.
int TimeToApex(const JumpPhysics& p, double v);
// Tenths of a second of a jump h half blocks high, rounded up by one.
int JumpDuration(const JumpPhysics& p, int8_t h, int nKind);

// Left edge of an object placed on stage block column bx, and top edge on row by
// (before any giant-scale keeping of the foot).
double BlockColumnX(int bx, const ScrollAxis& x, int nBaseDispOffX);
double BlockRowY(int by, const ScrollAxis& y, int nBaseDispOffY);

// The horizontal half of a block placement: the column's x, the centre kept from
// scale 1 to nScale and the map clamp. The character's own move clamp follows.
void PlaceOnBlockColumn(cObjBase& obj, int bx, int nScale, const ScrollAxis& x);

} // namespace tv
