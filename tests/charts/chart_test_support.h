// Small builders shared by the chart tests.
#pragma once

#include "charts/live_rolling_chart_model.h"
#include "charts/plot_marks.h"

#include <QList>
#include <QString>

#include <vector>

namespace rythmora::testing {

inline ChronogramMarker makeMarker(double t, const QString &label = {}) {
    return ChronogramMarker{QUuid::createUuid(), t, std::nullopt, label};
}

// One beat per second from `first` to `last` seconds, all of `valueMs`.
inline QList<LiveChartPoint> beatsEverySecond(int first, int last, double valueMs = 800) {
    QList<LiveChartPoint> points;
    for (int t = first; t <= last; ++t)
        points.push_back({QUuid::createUuid(), double(t), valueMs});
    return points;
}

template <class T> std::vector<const T *> marksOf(const plot::Marks &marks, const QString &role) {
    std::vector<const T *> found;
    for (const plot::Mark &mark : marks)
        if (const T *m = std::get_if<T>(&mark); m && m->role == role) found.push_back(m);
    return found;
}

// The roles in drawing order, each run of equal roles once.
inline QStringList roleOrder(const plot::Marks &marks) {
    QStringList roles;
    for (const plot::Mark &mark : marks) {
        const QString role = std::visit(
            [](const auto &m) -> QString {
                if constexpr (requires { m.role; })
                    return m.role;
                else
                    return QStringLiteral("clip");
            },
            mark);
        if (roles.isEmpty() || roles.last() != role) roles << role;
    }
    return roles;
}

} // namespace rythmora::testing
