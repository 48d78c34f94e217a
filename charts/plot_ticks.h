// "Nice" axis values: multiples of 1, 2 or 5 times a power of ten inside a range, about as many as
// asked for. The bounds are not rounded outwards; a chart decides which of the values get labels.
#pragma once

#include <QList>

namespace rythmora::plot {

// The step between ticks for this range and desired count; 0 when there is none to give (a count
// below 1, an empty or non-finite range).
double niceTickStep(double lower, double upper, int desiredCount);

// Ascending multiples of niceTickStep within [lower, upper] (either order), both ends included.
// A range of zero width gives its one value; a non-finite range or a count below 1 gives none.
QList<double> niceTicks(double lower, double upper, int desiredCount);

} // namespace rythmora::plot
