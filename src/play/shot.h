#pragma once
// The shot and sword object: a projectile flying by one of ten motion rules with an
// optional life and range, or a sword swing following the frames of a sword type
// beside its owner. Shots live in the stage world's shot set (play/shot_set.h), which
// also lists them by group. Characters that a shot points at keep a
// ShotLink back to it, so either side can let go of the other.
#include <cstddef>
#include <cstdint>
#include <list>
#include <utility>
#include <vector>

#include "base/node_pool.h"
#include "play/block_map.h"
#include "play/obj_base.h"
#include "records/move_shot.h"

namespace tv {

class cBlockWorld;
class cCharaBase;
class cStageWorld;
struct ShotLink;
struct DDSURFACEDATA;

// One spawn of the placement machine (firing and summons): position, velocity and the
// burst values of the object being spawned.
struct ShotSpawnParams {
    int16_t index = 0;     // burst number
    double speed = 0;      // dots per frame
    int32_t angle = 0;     // degrees
    int32_t range = 0;     // half blocks
    int32_t life = 0;      // tenths of a second
    double vx = 0, vy = 0; // dots per frame
    int32_t x = 0, y = 0;  // top-left of the spawned object
    int32_t baseX = 0, baseY = 0;
    int32_t stepX = 0, stepY = 0;
    int32_t rowStepX = 0, rowStepY = 0;
    int32_t width = 0, height = 0;
    int32_t offsetX = 0, offsetY = 0;
    int32_t code = 0;      // direction code
};

// The shot motion numbers.
inline constexpr int SHOTMOTION_STRAIGHT = 0;
inline constexpr int SHOTMOTION_AIM_HERO = 1;
inline constexpr int SHOTMOTION_AIM_NEAREST = 2;
inline constexpr int SHOTMOTION_AIM_TARGET = 3;
inline constexpr int SHOTMOTION_STEER_HERO = 4;
inline constexpr int SHOTMOTION_STEER_NEAREST = 5;
inline constexpr int SHOTMOTION_STEER_TARGET = 6;
inline constexpr int SHOTMOTION_STEER_NEAREST_ANEW = 7;
inline constexpr int SHOTMOTION_WAVE = 8;
inline constexpr int SHOTMOTION_FALL = 9;
inline constexpr int kShotMotionCount = 10;

inline constexpr int kShotKindSword = 12;

class cShot;
// The world's shots and a group's shots; their nodes come from the world's pool.
using ShotList = std::list<cShot, cPoolAllocator<cShot>>;
using ShotRefList = std::list<cShot*, cPoolAllocator<cShot*>>;

// Where the shot set listed a shot, so that its removal takes it out of the list, the
// order and its group at once instead of searching them. A shot's own: a copy of the
// shot is listed nowhere, and assigning one shot to another keeps the target's places.
class cShotPlaces {
public:
    cShotPlaces() = default;
    cShotPlaces(const cShotPlaces&) {}
    cShotPlaces& operator=(const cShotPlaces&) { return *this; }

private:
    friend class cShotSet;
    ShotRefList* m_pGroupList = nullptr;
    ShotRefList::iterator m_GroupPos;
    ShotList::iterator m_SelfPos;
    size_t m_nOrderSlot = 0;
};

// A shot's values: what a copy of a shot takes over. The shot's filing in the set (its
// group and discard mark, its places) is the shot's own; see cShot.
class cShotValues : public cObjBase {
public:
    // The fields the passes read every sub-step first, right after cObjBase's own (see
    // there), the shot's definition next (its hot flags lead it), then the rest.
    cStageWorld* m_pWorld = nullptr;
    int32_t m_bProjectile = 0;        // 1 projectile, 0 sword
    int32_t m_nRangeSteps = 0;
    int32_t m_nLifeSteps = 0;
    int32_t m_bAccel = 0;
    double m_dShotVX = 0, m_dShotVY = 0;  // own velocity per sub-step
    double m_AttackRect[4] = {0, 0, 0, 0};   // x1, y1, x2, y2 in stage dots
    int32_t m_HitRect[4] = {0, 0, 0, 0};     // offset x, offset y, width, height
    // The last corner test whose cells all had no conditions and let the shot pass:
    // its cell rectangle and group, and the block map's serial then (0: none). While
    // all three stay, the answer is the same and the cells are not asked again.
    IntRect m_PassCells;
    int32_t m_nPassGroup = 0;
    // Marked for removal while a walk of the groups runs (cShotSet::Discard).
    bool Discarded() const { return m_bDiscard != 0; }
private:
    friend class cShot;
    friend class cShotSet;
    int32_t m_bDiscard = 0;
public:
    uint64_t m_uPassSerial = 0;
    cEdShot m_Def;                    // copy of the command's shot part
    int32_t m_nSubCount = 0;          // sword: sub-steps on this frame; wave: set up
    int32_t m_nCount = 0;             // sword: frame index; else calls of the motion rule
    int32_t m_nStartStep = 0, m_nEndStep = 0;
    int32_t m_bMotionDone = 0;
    int32_t m_nObjectId = 0;          // stage-wide identity (cStageWorld::NewObjectId)
    int32_t m_nOwnerId = 0;           // the owner's object id
    double m_dAccel = 0;
    double m_dHomingSpeed = 0;
    double m_dWavePhase = 0;
    int32_t m_nWaveScratch[2] = {0, 0};
    double m_dWaveSin = 0, m_dWaveCos = 0;
    int32_t m_BaseHitRect[4] = {0, 0, 0, 0};
    // Object ids of the characters already hit (ids are never reused in a stage).
    std::vector<int32_t> m_HitList;
    cCharaBase* m_pTarget = nullptr;  // character it homes on (motions 3 and 6)
    cCharaBase* m_pOwner = nullptr;   // character that fired it
    int32_t m_bOwnerTriggers = 0;     // hits also fire the owner's dealt triggers
    int32_t m_nTriggerParam = 0;      // flow id passed with them
};

// Final, so that the shot pass's calls of its own updates are direct. Its group is
// fixed when the shot set files it: nothing outside the shot and the set writes it,
// and assigning another shot's values keeps the target's group, discard mark and
// places, so the set's group lists stay true.
class cShot final : public cShotValues {
public:
    cShot() = default;
    // A shot of group nGroup, to be set up or filed as it stands.
    explicit cShot(int32_t nGroup) { SetGroup(nGroup); }
    cShot(const cShot&) = default;
    cShot& operator=(const cShot& other);
    ~cShot() override;

    // Sets the shot up for world w; kind 12 is a sword, anything else a projectile.
    // def.m_bySize 0 becomes 1 in def itself.
    void Setup(cStageWorld& w, int nId, cCharaBase* pOwner, int nKind, cEdShot& def,
               const ShotSpawnParams& p);
    // One sub-step of motion (before gravity, StepY and StepX); 1 = remove.
    int Step();
    // Moves by the base speeds; the carried speed (the acceleration) counts once more.
    void StepY();
    void StepX();
    // 1 when a solid or deadly block answer lies under the shot.
    int HitsBlock();
    // Asked of every shot every sub-step: the answer kept from the last test is
    // checked inline.
    int HitsBlock(cBlockWorld& blocks)
    {
        if (m_Def.m_byThroughBlocks == 1) return 0;
        if (m_nW <= 32 && m_uPassSerial == blocks.Serial() && m_CellRect == m_PassCells &&
            Group() == m_nPassGroup)
            return 0;
        return TestBlocks(blocks);
    }
    // hold: the play screen is held (the animation stays on its frame).
    void Draw(DDSURFACEDATA* pSurface, int bHold);

    void OnGiantScale(int nScale) override;
    void AdjustYForGiant(int nNew, int nOld, int bFoot, const ScrollAxis& y) override;
    void UpdateHitRectX() override;
    void UpdateHitRectY() override;
    // Keeps x inside the map unless the shot is at least as wide as the border band.
    // 3 when it clamped.
    int ClampShotX();
    // Keeps y inside the map unless the shot is at least as tall as the border band
    // (ClampY's mode 2 without its edge code, which shots do not read).
    void ClampShotY();

    // The per-sub-step acceleration along (vx, vy).
    void SetAccel(double& ax, double& ay, double vx, double vy) const;
    // One homing correction towards the target's screen-rectangle centre.
    void Steer(const cObjBase& target);
    // Drops the back-links held by the target and the owner; nulls both pointers.
    void ReleaseLinks();
    // Whether the character with that object id was hit already; remembers one.
    bool HasHit(int32_t nObjectId) const;
    void AddHit(int32_t nObjectId) { m_HitList.push_back(nObjectId); }

    cStageWorld* World() const { return m_pWorld; }

private:
    friend class cShotSet;
    cShotPlaces m_Places;

    friend void RunShotPass(cStageWorld& w, int u);
    int TestBlocks(cBlockWorld& blocks);
    int StepProjectile();
    int SwordStep();
    void RunMotion();
    void AimOnce();
    void SteerStep();
    void Wave();
    void Fall();
    void FirstMotionCall(bool bEndStep);
    void RefreshScreenRect();
    void DesiredVelocity(const cObjBase& target, double& dx, double& dy);
};

namespace shot_prefetch {
template <size_t First, size_t End, size_t... K>
[[gnu::always_inline]] inline void Ask(const char* p, std::index_sequence<K...>)
{
    (__builtin_prefetch(p + First + 64 * K), ...);
    __builtin_prefetch(p + End - 1);
}
} // namespace shot_prefetch
// Asks for the bytes [First, End) of a shot (a null asks for nothing) while a walk
// works on the shots before it: one byte every 64 and the last, so that every cache
// line they touch is asked for wherever the shot lies. Written out and inlined always:
// the compiler drops a call whose body only asks for memory.
template <size_t First, size_t End>
[[gnu::always_inline]] inline void PrefetchShot(const cShot* pShot)
{
    static_assert(First < End);
    if (!pShot) return;
    shot_prefetch::Ask<First, End>(reinterpret_cast<const char*>(pShot),
                                   std::make_index_sequence<(End - First + 63) / 64>{});
}
// The parts of a shot the walks ask for ahead: the sub-step's fields (its motion, the
// rectangles, the block test's kept answer and the definition's flags it reads), and
// activation's (position and the activity flags). Should a change of the layout move
// one of them outside its part, the build says so here rather than the walks going
// slow without a word.
inline constexpr size_t kShotHotFirst = 72;
inline constexpr size_t kShotHotEnd = 400;
inline constexpr size_t kShotActivityFirst = 128;
inline constexpr size_t kShotActivityEnd = 264;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
template <size_t First, size_t End>
constexpr bool WithinShot(size_t nOffset, size_t nSize) { return nOffset >= First && nOffset + nSize <= End; }
#define TV_SHOT_HOT(f) static_assert(WithinShot<kShotHotFirst, kShotHotEnd>(offsetof(cShot, f), sizeof(cShot::f)))
#define TV_SHOT_ACTIVE(f) static_assert(WithinShot<kShotActivityFirst, kShotActivityEnd>(offsetof(cShot, f), sizeof(cShot::f)))
TV_SHOT_HOT(m_nDir);
TV_SHOT_HOT(m_nKind);
TV_SHOT_HOT(m_dX);
TV_SHOT_HOT(m_dY2);
TV_SHOT_HOT(m_CellRect);
TV_SHOT_HOT(m_dVX);
TV_SHOT_HOT(m_dCarryVY);
TV_SHOT_HOT(m_bFollowView);
TV_SHOT_HOT(m_nW);
TV_SHOT_HOT(m_nH);
TV_SHOT_HOT(m_bFlying);
TV_SHOT_HOT(m_bOnScreen);
TV_SHOT_HOT(m_pWorld);
TV_SHOT_HOT(m_bProjectile);
TV_SHOT_HOT(m_bAccel);
TV_SHOT_HOT(m_dShotVY);
TV_SHOT_HOT(m_AttackRect);
TV_SHOT_HOT(m_HitRect);
TV_SHOT_HOT(m_PassCells);
TV_SHOT_HOT(m_nPassGroup);
TV_SHOT_HOT(m_uPassSerial);
// The group is the base's own, read through Group(): its place is asked of the base.
struct cObjBaseLayout {
    static constexpr size_t kGroup = offsetof(cObjBase, m_nGroup);
};
static_assert(WithinShot<kShotHotFirst, kShotHotEnd>(cObjBaseLayout::kGroup, sizeof(int32_t)));
static_assert(WithinShot<kShotHotFirst, kShotHotEnd>(offsetof(cShot, m_Def) + offsetof(cEdShot, m_byPattern), 1));
static_assert(WithinShot<kShotHotFirst, kShotHotEnd>(offsetof(cShot, m_Def) + offsetof(cEdShot, m_byThroughBlocks), 1));
TV_SHOT_ACTIVE(m_dX);
TV_SHOT_ACTIVE(m_dY2);
TV_SHOT_ACTIVE(m_bAppear);
TV_SHOT_ACTIVE(m_bOnScreen);
#undef TV_SHOT_HOT
#undef TV_SHOT_ACTIVE
#pragma GCC diagnostic pop

// Sub-step u of every shot of the world in list order: its step, gravity and motion,
// then on the first sub-step its area rule, else its block test; a shot that goes is
// taken out at once.
void RunShotPass(cStageWorld& w, int u);

// 1 when the links already hold {shot, slot 0}.
int FindTargetLink(const std::vector<ShotLink>& links, const cShot* pShot);

} // namespace tv
