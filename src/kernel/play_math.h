#pragma once
// The one place the game's floating-point functions come from. Replays reproduce a
// run from its input alone, so every sin, cos, atan2, sqrt and pow of play and flow
// code goes through here (out of line, so the call sites cannot be folded or contracted
// differently), and nothing in play code calls the C library directly.
namespace tv {

double PlaySin(double rad);
double PlayCos(double rad);
double PlayAtan2(double y, double x);
double PlaySqrt(double v);
double PlayPow(double b, double e);
double PlayFloor(double v);
double PlayFabs(double v);

} // namespace tv
