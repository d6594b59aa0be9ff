#pragma once
// Firing and summon placement: the direction code from the owner's facing, the six
// formations that lay out spawn points and velocities, aiming, and SpawnShot, which
// puts one shot, block, character or item at each point. The shot and summon commands
// call the actions; every rule is in stage dots (hbl = 16 dots).
#include <cstdint>

#include "play/shot.h"

namespace tv {

class cCharaBase;
class cStageWorld;

// Command kinds the placement machine serves.
inline constexpr int kSpawnShot = 11;
inline constexpr int kSpawnBlock = 13;
inline constexpr int kSpawnChara = 14;
inline constexpr int kSpawnItem = 15;

// The angle of a direction code (0 flies left, 90 up); 0 for codes without one.
int DirAngle(int nCode);
// The direction code of the shot part for the owner's facing. nFiredKey: the
// direction key held when the running flow was started (direction mode 12).
int ShotDirectionCode(const cStageWorld& w, const cEdShot& def, const cCharaBase& owner, int nFiredKey);

// The firing, as the shot command runs it (its sound and once-only test are the
// command's): repeat + 1 bursts through the formation. With a random angle, one draw
// before the first burst and one after every burst.
void FireShotAction(cStageWorld& w, cCharaBase& owner, cEdShot& def, int nFiredKey = 0);
// One formation call each; a summon index beyond its palette does nothing.
void SummonBlockAction(cStageWorld& w, cCharaBase& owner, cEdShot& def, int nFiredKey = 0);
void SummonCharaAction(cStageWorld& w, cCharaBase& owner, cEdShot& def, int nFiredKey = 0);
void SummonItemAction(cStageWorld& w, cCharaBase& owner, cEdShot& def, int nFiredKey = 0);

// A sword swing of the owner's (what the sword command puts into the stage): set up,
// appended to the shots and its group list, linked to its owner.
cShot& SpawnSword(cStageWorld& w, cCharaBase& owner, cEdShot& def);

// Formation def.m_byFormation for spawns of command kind nKind.
void RunFormation(cStageWorld& w, int nKind, cCharaBase& owner, cEdShot& def, ShotSpawnParams& p);
// One object at (p.x, p.y).
void SpawnShot(cStageWorld& w, int nKind, const ShotSpawnParams& p, cCharaBase& owner, cEdShot& def);

// Degrees from (x, y) towards the owner's target slot aimSlot (+0.5: callers keep the
// integer part); straight ahead by facing without a target. The intercept form for
// an auto-scrolling view also sets p.speed.
double AimAngle(cStageWorld& w, double x, double y, cCharaBase& owner, const cEdShot& def,
                ShotSpawnParams& p);
// The base point turned about the owner by angle degrees.
void RotatePlacement(cStageWorld& w, ShotSpawnParams& p, const cCharaBase& owner, double dAngle);

} // namespace tv
