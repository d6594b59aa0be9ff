#pragma once
// The movement commands of the character command set (types 2-10) and the helpers
// they share. A movement command never moves the character itself: each sub-step it
// works out a velocity and a turn code and hands them to ApplyMoveStep, which adds
// them to the character's speeds (or accelerates its carried speeds), turns it and
// asks for a walking or standing animation; the character's own motion code then
// moves it. Commands stored without a movement part do nothing.
#include <cstdint>

namespace tv {

class cCharaBase;
class cCommandState;
class cEdMove;
class cStageWorld;

// Resolved direction codes: 2 left, 3 right, 6 up, 7 down, 8 up-left, 9 down-left,
// 10 up-right, 11 down-right.
inline constexpr double kMoveRadPerDeg = 0.017453292519943278;
inline constexpr double kMoveDegPerRad = 57.29577951308239;
inline constexpr double kMoveDiagonal = 0.7071067811865476;

// m_nMoveAngle from the part's angle, its per-clone addend and the mirror rule.
void CalcMoveAngle(const cCharaBase& chara, cCommandState& state);
// m_nOffsetX / m_nOffsetY in dots from the part's block and dot offsets.
void CalcMoveOffset(const cCharaBase& chara, cCommandState& state);

// A direction code 0-12 as a resolved code. Code 12 takes nInputKey (0 neutral, 1-8
// the directions, 9 any) through the input rule, and a diagonal input collapses to the
// sideways code unless flying; stored codes 8-11 stay diagonal.
int ResolveMoveDirection(const cCharaBase& chara, int nCode, int nInputKey, int bInputFlag,
                         int bFlying, uint32_t nReplayVersion = 0);

// Velocity at speed s for a resolved code; the turn code is written only for a
// character whose facing the movement may set.
void DirectionVelocity(const cCharaBase& chara, int nResolved, double s, double& vx, double& vy,
                       int& turn);
// The same turned by the state's m_nMoveAngle (0 points left, 90 up).
void AngleVelocity(const cCharaBase& chara, int nResolved, int32_t nAngle, double s, double& vx,
                   double& vy, int& turn);
// Velocity towards the part's target coordinates; may shorten m_nRemaining.
void TargetPointVelocity(cCharaBase& chara, cCommandState& state, const cStageWorld& w,
                         double& vx, double& vy, int& turn);

// The shared step: turn, speeds (or inertia), animation request.
void ApplyMoveStep(cCharaBase& chara, double vx, double vy, int turn, const cCommandState& state,
                   const cEdMove& move, int bForce, double dSubSteps);

// The character's centre in stage dots (screen rectangle plus the view position).
void MoveCentre(const cCharaBase& chara, const cStageWorld& w, double& x, double& y);

// Executors (character, command state).
void CmdStraightMove(cCharaBase& chara, cCommandState& state);
void CmdGroundTurnMove(cCharaBase& chara, cCommandState& state);
void CmdCircleMove(cCharaBase& chara, cCommandState& state);
void CmdChargeMove(cCharaBase& chara, cCommandState& state);
void CmdHomingMove(cCharaBase& chara, cCommandState& state);
void CmdAvoidOffscreenMove(cCharaBase& chara, cCommandState& state);
void CmdDisableMove(cCharaBase& chara, cCommandState& state);
void CmdChangeDirection(cCharaBase& chara, cCommandState& state);
void CmdJump(cCharaBase& chara, cCommandState& state);

} // namespace tv
