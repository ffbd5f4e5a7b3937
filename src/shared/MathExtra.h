#pragma once

#include <cmath>

// The hyperbolic functions the anti-alias filter design needs, and the
// straight-line interpolation of the resampler. Pure, in double precision.
namespace Math {

// (e^x - e^-x) / 2, with e^x computed once and e^-x taken as its reciprocal.
inline double SinH(double x) {
    double e = std::exp(x);
    return (e - 1.0 / e) / 2.0;
}

// (e^x + e^-x) / 2, computed the same way as SinH.
inline double CosH(double x) {
    double e = std::exp(x);
    return (e + 1.0 / e) / 2.0;
}

// The value at X of the line through (X1, Y1) and (X2, Y2). The intercept
// uses the exact slope; the slope is rounded to single precision only for
// the last product, which is what the stored result has always been.
inline float FindYForX(double X, double X1, double Y1, double X2, double Y2) {
    double m = (Y1 - Y2) / (X1 - X2);
    double b = Y1 - m * X1;
    return static_cast<float>(static_cast<double>(static_cast<float>(m)) * X + b);
}

}  // namespace Math
