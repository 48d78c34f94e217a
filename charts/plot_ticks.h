// "Nice" axis values: multiples of 1, 2 or 5 times a power of ten inside a range, about as many as
// asked for. The bounds are not rounded outwards; a chart decides which of the values get labels.
#pragma once

#include <QList>

#include <utility>

namespace rythmora::plot {

// The step between ticks for this range and desired count; 0 when there is none to give (a count
// below 1, an empty or non-finite range).
double niceTickStep(double lower, double upper, int desiredCount);

// Ascending multiples of niceTickStep within [lower, upper] (either order), both ends included.
// A range of zero width gives its one value; a non-finite range or a count below 1 gives none.
QList<double> niceTicks(double lower, double upper, int desiredCount);

// Values for a value axis `length` points long whose labels are `labelExtent` points high (or
// wide), never two labels closer than their extent and `minGap`: the nice values for the desired
// count, fewer when their labels would collide. When that leaves fewer than three values although
// the axis has room for three labels, the coarsest step of 1, 2 or 5 (or 25 and its multiples of
// ten) times a power of ten that gives three or more fitting values is taken instead, so that a
// short chart still reads.
QList<double> valueAxisTicks(double lower, double upper, double length, double labelExtent, double minGap,
                             int desiredCount);

// The labels of evenly spaced ticks: every stride-th tick from the first carries one. The preferred
// stride when its labels keep apart and there are at least three of them; otherwise the largest
// stride below it that gives three apart; otherwise the smallest stride whose labels keep apart.
int labelStride(qsizetype tickCount, double tickSpacing, double labelExtent, double minGap,
                int preferredStride);

// Labels along an axis, each as its (start, end) extent in axis order: the indices of those kept
// when every stride-th one is shown, with the smallest stride that leaves at least `minGap` between
// neighbours. The first label is always kept.
QList<qsizetype> thinnedLabelIndices(const QList<std::pair<double, double>> &extents, double minGap);

} // namespace rythmora::plot
