// Sessions and recordings the view tests analyse.
#pragma once

#include "session/clinical_analysis_session.h"
#include "session/in_memory_analysis_preferences.h"

#include <QFile>
#include <QList>
#include <QString>

#include "tests/support/recordings.h"
#include <cmath>
#include <memory>
#include <numbers>

namespace viewtest {

// A resting-like series with LF (0.1 Hz) and HF (0.25 Hz) modulation, long enough for a spectrum.
inline QList<double> restingSeries(int beats) {
    QList<double> rr;
    double t = 0;
    for (int i = 0; i < beats; ++i) {
        const double v = 850 + 40 * std::sin(2 * std::numbers::pi * 0.1 * t) +
                         25 * std::sin(2 * std::numbers::pi * 0.25 * t);
        rr.append(v);
        t += v / 1000;
    }
    return rr;
}

using rythmora::testsupport::readRecording;

// A session with its own preferences, which it needs to outlive.
struct SessionFixture {
    rythmora::InMemoryAnalysisPreferences preferences;
    std::unique_ptr<rythmora::ClinicalAnalysisSession> session;

    explicit SessionFixture(QList<double> rr, rythmora::SessionInitialSettings initial = {}) {
        session = std::make_unique<rythmora::ClinicalAnalysisSession>(std::move(rr), preferences,
                                                                      std::move(initial));
    }
};

} // namespace viewtest
