// A notice channel that keeps the failures it is told about, for tests of the stores that post
// through one.
#pragma once

#include "platform/recording_notifying.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace rythmora::testsupport {

class CollectedNotices final : public RecordingNotifying {
  public:
    QStringList failures;
    void recordingSaved(const QString &, const QUrl &) override { ADD_FAILURE() << "no recording here"; }
    void recordingFailed(const QString &message) override { failures << message; }
};

} // namespace rythmora::testsupport
