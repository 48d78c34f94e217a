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

// Records every willChange / changed pair of one session, in order.
class AnnouncementRecorder {
  public:
    explicit AnnouncementRecorder(rythmora::ClinicalAnalysisSession &session) {
        QObject::connect(&session, &rythmora::ClinicalAnalysisSession::willChange, &context_,
                         [this](Property p) {
                             events_.push_back({true, p});
                         });
        QObject::connect(&session, &rythmora::ClinicalAnalysisSession::changed, &context_,
                         [this](Property p) {
                             events_.push_back({false, p});
                         });
    }

    // The announced properties in order; fails the test unless each announcement is followed by
    // its own store notice before anything else happens.
    std::vector<Property> announced() const {
        std::vector<Property> out;
        for (size_t i = 0; i < events_.size(); i += 2) {
            EXPECT_TRUE(events_[i].before) << "store notice without an announcement at event " << i;
            EXPECT_LT(i + 1, events_.size()) << "announcement without a store notice";
            if (i + 1 < events_.size()) {
                EXPECT_FALSE(events_[i + 1].before);
                EXPECT_EQ(events_[i + 1].property, events_[i].property);
            }
            out.push_back(events_[i].property);
        }
        return out;
    }

    int count(Property p) const {
        return static_cast<int>(std::count_if(events_.begin(), events_.end(),
                                              [p](const Event &e) { return e.before && e.property == p; }));
    }
    // Every run publishes exactly one report.
    int analyses() const { return count(Property::report); }
    void clear() { events_.clear(); }

  private:
    struct Event {
        bool before;
        Property property;
    };
    QObject context_;
    std::vector<Event> events_;
};

} // namespace session_test
