#pragma once
// Small numeric services that movement commands, shots, combat and conditions share:
// the start speed of a knock-back, the one-axis range of the distance condition, the
// wave speeds, steering towards a point with auto-scroll compensation (an intercept
// for a target that drifts with the view), one-axis approach and per-second amounts.
// Every formula keeps its operations in the order written: replays depend on the
// exact double results.
#include <cstdint>

namespace tv {

class cObjBase;
struct ScrollAxis;
struct cCompatSwitches;

// Degrees to radians as the wave formulas use it (the movement commands have their
// own constant).
inline constexpr double kWaveRadPerDeg = 0.017453292519943295;
inline constexpr double g_dInvSqrt2 = 0.7071067811865476;
inline constexpr double g_dSqrt2 = 1.4142135623730951;

// The start speeds per sub-step of an impact of strength s in direction (dx, dy):
// the strength is split over the axes by the direction's magnitudes, and each part
// becomes the speed that, slowing by 1/B per sub-step, covers about 16 x |d| dots.
// Nothing happens for a strength of 0.
void ImpactSpeed(double& vx, double& vy, int8_t s, double dx, double dy, double dSubSteps);

// One-axis span of the distance condition from an object's start and length.
void JudgeSpan(int32_t a, int32_t len, int32_t cL, int32_t cR, int32_t whole, int32_t& lo,
               int32_t& hi);

// The subject of a range judgement: whether it is a character (the diagnostic line),
// its id, hit height (trunc(y2 - y)) and display height.
struct JudgeSubject {
    int m_bChara = 0;
    int32_t m_nId = 0;
    int32_t m_nHitHeight = 0;
    int32_t m_nDispH = 0;
};

// The subject as a moving object gives it (bChara: it is a hero or a character).
JudgeSubject JudgeSubjectOf(const cObjBase& o, int bChara, int32_t nId);

// 1 when the span of (a, len, cL, cR, whole) meets the target's [tLo, tHi] widened by
// tOff as the axis and the old range switch say.
int JudgeRange(int32_t a, int32_t len, int32_t tLo, int32_t tHi, int32_t tOff, int32_t cL,
               int32_t cR, int32_t whole, int vertical, const JudgeSubject& subject,
               const cCompatSwitches& sw);

// Wave speeds at angle theta (in sub-steps of degrees x B); theta then advances by
// step and wraps at 360 x B.
double WaveSpeedCos(double a, double k, double& theta, double step, double phase,
                    double dSubSteps);
double WaveSpeedSin(double a, double k, double& theta, double step, double phase,
                    double dSubSteps);

// The view's auto-scroll as the steering rules see it: per-sub-step speeds, each 0
// when that axis does not auto-scroll, and the old rule that adds them everywhere.
struct SteerScroll {
    double m_dSx = 0;
    double m_dSy = 0;
    int m_bCompat214 = 0;

    bool AnyAxisScrolls() const { return m_dSx != 0.0 || m_dSy != 0.0; }
};
SteerScroll MakeSteerScroll(const ScrollAxis& x, const ScrollAxis& y, const cCompatSwitches& sw);

// Turn codes of the steering results: 0 keep facing, 1 face left, 2 face right.
inline constexpr int TURN_KEEP = 0;
inline constexpr int TURN_LEFT = 1;
inline constexpr int TURN_RIGHT = 2;

// Velocity from (x, y) towards (tx, ty) at speed t; a negative speed flees at 45
// degrees unless noFlee. follow is the moving object's view-follow flag; pTarget, when
// given, is asked for its own. Returns 1 when arrivalTest is set and the point is
// within one step on both axes.
int HomingVelocity(double& vx, double& vy, int& turn, const cObjBase* pTarget, double x,
                   double y, double tx, double ty, double t, int follow, int noFlee,
                   int arrivalTest, const SteerScroll& scroll);

// One-axis approach of centre c to tc at speed t; other (the other axis's velocity)
// becomes 0. Returns 1 when arrivalTest is set and less than one step remains.
int ApproachX(double& v, double& other, int& turn, const cObjBase* pTarget, double c,
              double tc, double t, int follow, int arrivalTest, const SteerScroll& scroll);
int ApproachY(double& v, double& other, int& turn, const cObjBase* pTarget, double c,
              double tc, double t, int follow, int arrivalTest, const SteerScroll& scroll);

class cCommandState;
struct DDSURFACEDATA;

// The view a movement command steers in: the scroll rules and the two axes (for the
// screen rectangles refreshed before a snap).
struct SteerView {
    SteerScroll m_Scroll;
    const ScrollAxis* m_pX = nullptr;
    const ScrollAxis* m_pY = nullptr;
};

// The movement command's target point from the object's centre and the state's
// offsets, on the axes its movement part does not switch off.
void MoveTargetPoint(const cObjBase& obj, double& px, double& py, const cCommandState& st);
// Steering of a movement command towards (tx, ty) in view coordinates: the state's
// velocity and turn code; on arrival with snapping, the object is put on the point
// (its screen rectangle, and the target's, refreshed first unless the move has
// inertia). The X and Y forms approach along one axis.
void MoveToPoint(cObjBase& obj, cCommandState& st, cObjBase* pTarget, double tx, double ty,
                 int follow, int snap, const SteerView& view);
void MoveToX(cObjBase& obj, cCommandState& st, cObjBase* pTarget, double t, int follow, int snap,
             const SteerView& view);
void MoveToY(cObjBase& obj, cCommandState& st, cObjBase* pTarget, double t, int follow, int snap,
             const SteerView& view);

// The picture slot a shot draws from: under the blit back end a mirrored shot takes the
// mirrored copy (slot n + 18) when it is loaded, and an unmirrored one falls back to it
// when slot n is empty. slots: the picture slots (at least n + 19 of them).
int ShotPictureSlot(int n, int bMirrored, const DDSURFACEDATA* slots, int nSlotCount);

// Per-second amounts to per-sub-step ones.
inline double PerSecondToPerStep(double x, double dSubSteps)
{
    return x / dSubSteps * 0.016666666666666666;
}

} // namespace tv
