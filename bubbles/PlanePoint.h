#pragma once
// A point of the plane in floating point, and its distance to a segment: the
// hit test and the tails' handles measure alike.
#include <algorithm>
#include <cmath>

struct TPlanePoint {
    double X = 0;
    double Y = 0;
};

// The distance from P to the nearest point of the segment A-B.
inline double DistanceToSegment(TPlanePoint P, TPlanePoint A, TPlanePoint B)
{
    const double dx = B.X - A.X, dy = B.Y - A.Y;
    const double length2 = dx * dx + dy * dy;
    const double t = length2 > 0 ? std::clamp(((P.X - A.X) * dx + (P.Y - A.Y) * dy) / length2, 0.0, 1.0) : 0.0;
    return std::hypot(P.X - (A.X + t * dx), P.Y - (A.Y + t * dy));
}
