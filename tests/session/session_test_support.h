// Helpers shared by the session tests: a recorder of the session's announcements and readable
// names for its properties in failure messages.
#pragma once

#include "session/clinical_analysis_session.h"

#include <QMetaEnum>
#include <QObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <vector>

namespace rythmora {

inline void PrintTo(ClinicalAnalysisSession::Property property, std::ostream *os) {
    *os << QMetaEnum::fromType<ClinicalAnalysisSession::Property>().valueToKey(static_cast<int>(property));
}

} // namespace rythmora

namespace session_test {

using Property = rythmora::ClinicalAnalysisSession::Property;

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
