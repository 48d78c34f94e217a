// The whole application in a window over a data folder of its own, for the end-to-end tests that
// open the real recordings; they skip when the recordings are not beside the checkout.
#pragma once

#include "app/root_view.h"
#include "tests/app/application_harness.h"
#include "tests/app/window_gestures.h"
#include "tests/support/recordings.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace rythmora::testsupport {

class WindowFixture : public ::testing::Test {
  protected:
    // The recordings every test of the fixture opens.
    explicit WindowFixture(QStringList recordings) : recordings_(std::move(recordings)) {}

    QTemporaryDir data_;

    void SetUp() override {
        for (const QString &name : recordings_)
            if (!QFile::exists(recording(name))) GTEST_SKIP() << "the recordings are not beside the checkout";
        // A workspace of its own, also when the tests share one process.
        ASSERT_TRUE(data_.isValid());
        savedDataHome_ = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", data_.filePath(QStringLiteral("data")).toLocal8Bit());
    }
    void TearDown() override {
        if (!savedDataHome_.isNull()) qputenv("XDG_DATA_HOME", savedDataHome_);
        // No window of one test is left for the next.
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (widget->isVisible() &&
                (qobject_cast<QMessageBox *>(widget) || qobject_cast<QFileDialog *>(widget)))
                widget->close();
    }

    std::unique_ptr<ApplicationHarness>
    start(ApplicationHarness::Dialogs dialogs = ApplicationHarness::Dialogs::fake) {
        auto harness = std::make_unique<ApplicationHarness>(dialogs);
        harness->window().resize(1400, 900);
        harness->window().show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&harness->window()));
        harness->settle();
        return harness;
    }

    // "Import" in the toolbar and the file chosen in the (test's) panel.
    static void importThroughPanel(ApplicationHarness &harness, const QString &path) {
        toolbarAction(harness.window(), RootView::kImportName)->trigger();
        harness.settle(2);
        ASSERT_TRUE(harness.fileChooser.answer(path)) << "no import panel";
        harness.settle();
    }

    static QString recording(const QString &name) { return recordingFile(name); }

  private:
    QStringList recordings_;
    QByteArray savedDataHome_;
};

} // namespace rythmora::testsupport
