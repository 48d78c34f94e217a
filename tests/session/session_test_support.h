// Helpers shared by the session tests: a recorder of the session's announcements, readable names
// for its properties in failure messages, and sample intervals and breathing results.
#pragma once

#include "model/respiration_metrics.h"
#include "session/clinical_analysis_session.h"

#include <QMetaEnum>
#include <QObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <vector>

namespace rythmora {

inline void PrintTo(ClinicalAnalysisSession::Property property, std::ostream *os) {
    *os << QMetaEnum::fromType<ClinicalAnalysisSession::Property>().valueToKey(static_cast<int>(property));
}

} // namespace rythmora

namespace session_test {

using Property = rythmora::ClinicalAnalysisSession::Property;

// A resting-like series with LF and HF modulation, long enough for a spectrum.
inline QList<double> restingSeries(int beats) {
    QList<double> rr;
    double t = 0;
    for (int i = 0; i < beats; ++i) {
        const double v = 850 + 40 * std::sin(2 * M_PI * 0.1 * t) + 25 * std::sin(2 * M_PI * 0.25 * t);
        rr.append(v);
        t += v / 1000;
    }
    return rr;
}

// Breathing results measured by the accelerometer at a rate.
inline rythmora::RespirationMetrics breathingAt(double hz) {
    rythmora::RespirationMetrics m;
    m.method = rythmora::RespirationExtractionMethod::accelerometer;
    m.respirationRateHz = hz;
    m.respirationRateCpm = hz * 60;
    return m;
}

// Records every change one session announces, in order.
class AnnouncementRecorder {
  public:
    explicit AnnouncementRecorder(rythmora::ClinicalAnalysisSession &session) {
        QObject::connect(&session, &rythmora::ClinicalAnalysisSession::changed, &context_,
                         [this](Property p) { events_.push_back(p); });
    }

    // The announced properties in order.
    std::vector<Property> announced() const { return events_; }

    int count(Property p) const { return static_cast<int>(std::count(events_.begin(), events_.end(), p)); }
    // Every run publishes exactly one report.
    int analyses() const { return count(Property::report); }
    void clear() { events_.clear(); }

  private:
    QObject context_;
    std::vector<Property> events_;
};

} // namespace session_test
