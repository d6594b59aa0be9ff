/*
 * Plain forwards to the C library's double versions: angles are in radians, and PlayAtan2 takes y
 * before x.
 */
#include "kernel/play_math.h"

#include <cmath>

namespace tv {

double PlaySin(double rad) { return std::sin(rad); }
double PlayCos(double rad) { return std::cos(rad); }
double PlayAtan2(double y, double x) { return std::atan2(y, x); }
double PlaySqrt(double v) { return std::sqrt(v); }
double PlayPow(double b, double e) { return std::pow(b, e); }
double PlayFloor(double v) { return std::floor(v); }
double PlayFabs(double v) { return std::fabs(v); }

} // namespace tv
