// Turning a picture by any whole or fractional angle about a point, with exact copies for quarter turns and
// area-weighted resampling over a background otherwise; and greying a picture in place.
#pragma once

#include "platform/controls/graphics/bitmap.h"

namespace velmora {

// Degrees clockwise from straight up (negative y), in [0, 360).
double PointBearing(double distance, double centreY, double centreX, double pointY, double pointX);
TPointF BearingToOffset(double distance, double bearing);
// Away from zero once the fraction exceeds 1e-9.
int RoundAwayFine(double value);
int RoundHalfUp(double value);

// `destination` takes the size that the turn needs. An angle of 0 leaves it as it is.
void RotateBitmap(const TBitmap& source, TBitmap& destination, TPoint centre, TColor background, bool counterClockwise,
                  double angle);
// Each pixel the mean of its channels, truncated.
void GrayscaleBitmap(TBitmap& bitmap);

}  // namespace velmora
