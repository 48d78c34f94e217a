// The one rule for what may enter a record as an R-R interval: a finite, positive number of
// milliseconds. The R-R file reader, the recorder and the opened record all drop anything else,
// so every interval of a record can be analysed, drawn and stored.
#pragma once

#include <QList>

#include <cmath>

namespace rythmora {

inline bool isUsableInterval(double ms) { return std::isfinite(ms) && ms > 0; }

// The usable intervals of a list, in order.
inline QList<double> usableIntervals(const QList<double> &intervals) {
    QList<double> usable;
    usable.reserve(intervals.size());
    for (double ms : intervals)
        if (isUsableInterval(ms)) usable.append(ms);
    return usable;
}

} // namespace rythmora
