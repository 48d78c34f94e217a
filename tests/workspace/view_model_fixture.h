// A view model over a workspace folder of the test's own (view_model_workspace.h), as a test fixture.
#pragma once

#include "tests/workspace/view_model_workspace.h"

#include <gtest/gtest.h>

namespace rythmora::testsupport {

// Public throughout, so that tables of steps can drive it.
class ViewModelFixture : public ::testing::Test, public ViewModelWorkspace {
  public:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(prepareFolders());
    }

    QString makeFolder(const QString &name) const {
        const QString path = ViewModelWorkspace::makeFolder(name);
        EXPECT_FALSE(path.isEmpty()) << name.toStdString();
        return path;
    }

    QUrl writeRecordedFile(const QString &name, const QList<double> &intervals) const {
        const QUrl url = ViewModelWorkspace::writeRecordedFile(name, intervals);
        EXPECT_FALSE(url.isEmpty()) << name.toStdString();
        return url;
    }
};

} // namespace rythmora::testsupport
