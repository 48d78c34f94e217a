// Quitting while a recording runs, through the application's own quit path: closing the main
// window, File ▸ Quit and Ctrl+Q ask whether to stop and save, discard or stay; SIGTERM (the end
// of the desktop session, which cannot ask) stops and saves. What ends on disk is checked.
#include "app/quit_signals.h"
#include "preferences/preferences_store.h"
#include "tests/app/application_harness.h"
#include "workspace/rr_text_file.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

namespace rythmora {
namespace {

using testsupport::ApplicationHarness;

const DiscoveredStrap kStrap{QUuid::fromString(QStringLiteral("{0000000a-0000-4000-8000-00000000000a}")),
                             QStringLiteral("Polar H10 A1B2"), -60};

class QuitDuringRecording : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(recordings_.isValid());
        savedDataHome_ = qgetenv("XDG_DATA_HOME");
        start();
    }
    void TearDown() override {
        stop();
        if (!savedDataHome_.isNull()) qputenv("XDG_DATA_HOME", savedDataHome_);
    }

    // The application, shown, with the strap connected.
    void start() {
        // A workspace of its own: what an earlier start left must not answer for this one.
        data_ = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(data_->isValid());
        qputenv("XDG_DATA_HOME", data_->path().toLocal8Bit());
        harness_ = std::make_unique<ApplicationHarness>();
        harness_->services->preferences->setRecordingFolderURL(QUrl::fromLocalFile(recordings_.path()));
        harness_->window().resize(1200, 800);
        harness_->app->showMainWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&harness_->window()));
        harness_->settle();
        ASSERT_NE(harness_->radio, nullptr);
        harness_->radio->simulateAdvertisement(kStrap);
        harness_->radio->simulateConnectionSuccess(kStrap);
        harness_->settle();
    }

    // The application gone (after a quit: whatever it still had to write is written). The
    // settings outlive it in this process: the recording folder goes back to its default.
    void stop() {
        if (!harness_) return;
        PreferencesStore &preferences = *harness_->services->preferences;
        preferences.setRecordingFolderURL(preferences.defaultDownloadsURL());
        harness_.reset();
    }

    // An open-ended recording with the given beats taken in.
    void record(const QList<double> &beats) {
        HeartRateViewModel &vm = harness_->viewModel();
        vm.startOpenEndedRecording();
        harness_->settle(2);
        ASSERT_TRUE(vm.isRecording());
        for (double rr : beats)
            harness_->radio->simulateRR({rr}, 70);
        harness_->settle(2);
    }

    QStringList recordedFiles() const {
        return QDir(recordings_.path()).entryList({QStringLiteral("RR_*.txt")}, QDir::Files);
    }
    QString recordedText() const {
        const QStringList files = recordedFiles();
        if (files.size() != 1) return {};
        QFile file(QDir(recordings_.path()).filePath(files.first()));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    std::unique_ptr<QTemporaryDir> data_;
    QTemporaryDir recordings_;
    QByteArray savedDataHome_;
    std::unique_ptr<ApplicationHarness> harness_;
};

const QList<double> kBeats{900, 910, 920, 930, 940, 950, 960, 970};

TEST_F(QuitDuringRecording, ClosingOrQuittingAsksAndDoesWhatWasAnswered) {
    enum class Trigger { closeWindow, quitCommand, shortcut };
    struct Case {
        const char *name;
        Trigger trigger;
        QList<double> beats;
        int answer;
        bool quits;
        bool stillRecording;
        bool savesFile;
    };
    const Case cases[] = {
        {"closing the window, stop and save", Trigger::closeWindow, kBeats, RootView::kStopAndSaveAnswer,
         true, false, true},
        {"File > Quit, discard", Trigger::quitCommand, kBeats, RootView::kDiscardAnswer, true, false, false},
        {"Ctrl+Q, cancel", Trigger::shortcut, kBeats, RootView::kCancelQuitAnswer, false, true, false},
        // Nothing to save: the recording fails, and the window stays to say so.
        {"stop and save before the first beat",
         Trigger::closeWindow,
         {},
         RootView::kStopAndSaveAnswer,
         false,
         false,
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (!harness_) start();
        record(c.beats);
        QSignalSpy quitting(harness_->app.get(), &RythmoraApp::quitRequested);
        const std::size_t asked = harness_->alerts->presented.size();

        switch (c.trigger) {
        case Trigger::closeWindow:
            harness_->window().close();
            break;
        case Trigger::quitCommand:
            harness_->app->commandAction(AppCommand::quit)->trigger();
            break;
        case Trigger::shortcut:
            QApplication::setActiveWindow(&harness_->window());
            ASSERT_TRUE(QTest::qWaitForWindowActive(&harness_->window()));
            QTest::keyClick(&harness_->window(), Qt::Key_Q, Qt::ControlModifier);
            break;
        }
        harness_->settle(2);

        // Nothing ends before the answer.
        ASSERT_EQ(harness_->alerts->presented.size(), asked + 1);
        const Alert &alert = harness_->alerts->presented.back();
        EXPECT_EQ(alert.title, QStringLiteral("Recording in Progress"));
        ASSERT_EQ(alert.buttons.size(), 3u);
        EXPECT_EQ(alert.buttons[0].title, QStringLiteral("Stop and Save"));
        EXPECT_EQ(alert.buttons[1].role, AlertButtonRole::destructive);
        EXPECT_EQ(alert.buttons[2].role, AlertButtonRole::cancel);
        EXPECT_EQ(quitting.size(), 0);
        EXPECT_TRUE(harness_->window().isVisible());
        EXPECT_TRUE(recordedFiles().isEmpty());

        ASSERT_EQ(harness_->alerts->open.size(), 1u);
        ASSERT_TRUE(harness_->alerts->choose(c.answer));
        harness_->settle(2);

        EXPECT_EQ(quitting.size(), c.quits ? 1 : 0);
        EXPECT_EQ(harness_->window().isVisible(), !c.quits);
        EXPECT_EQ(harness_->viewModel().isRecording(), c.stillRecording);
        if (c.savesFile) {
            // The full form, as the Stop control leaves it, with every beat.
            const QString text = recordedText();
            EXPECT_TRUE(text.startsWith(QStringLiteral("# Rythmora R-R Recording\n# Date: ")))
                << qPrintable(text);
            EXPECT_TRUE(text.contains(QStringLiteral("\n# Device: Polar H10 A1B2\n")));
            EXPECT_EQ(parseRRText(text).intervals, c.beats);
        } else {
            EXPECT_TRUE(recordedFiles().isEmpty());
        }
        if (!c.quits) harness_->viewModel().stopAndSaveRecordingNow();
        stop();
        for (const QString &file : recordedFiles())
            QFile::remove(QDir(recordings_.path()).filePath(file));
    }
}

// The desktop session ends (SIGTERM): nobody can answer, so the recording is stopped and saved.
TEST_F(QuitDuringRecording, SigtermStopsAndSavesTheRecording) {
    // As main() installs it.
    QuitSignals quitSignals([app = harness_->app.get()] { app->quitAtSessionEnd(); });
    ASSERT_TRUE(quitSignals.isInstalled());
    record(kBeats);
    QSignalSpy quitting(harness_->app.get(), &RythmoraApp::quitRequested);
    const std::size_t asked = harness_->alerts->presented.size();

    ASSERT_EQ(::raise(SIGTERM), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return quitting.size() == 1; }, 5000));

    EXPECT_EQ(harness_->alerts->presented.size(), asked);
    EXPECT_FALSE(harness_->window().isVisible());
    const QString text = recordedText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("# Rythmora R-R Recording\n# Date: "))) << qPrintable(text);
    EXPECT_EQ(parseRRText(text).intervals, kBeats);
    // The record it became is in the workspace the next start reads.
    stop();
    ApplicationHarness again;
    ASSERT_EQ(again.viewModel().openedRecords().size(), 1);
    EXPECT_EQ(again.viewModel().openedRecords()[0]->intervals(), kBeats);
}

// A change made just before quitting is on disk once the application has ended.
TEST_F(QuitDuringRecording, AChangeMadeJustBeforeQuittingIsOnDisk) {
    record(kBeats);
    harness_->viewModel().stopAndSaveRecordingNow();
    harness_->settle(2);
    ClinicalAnalysisSession *session = harness_->viewModel().analysisSession();
    ASSERT_NE(session, nullptr);
    session->addMarker(2, QStringLiteral("Last word"));
    harness_->app->quit();
    stop();

    EXPECT_TRUE(recordedText().contains(QStringLiteral("\n# Marker: 2.000;;Last word\n")))
        << qPrintable(recordedText());
    ApplicationHarness again;
    ASSERT_EQ(again.viewModel().openedRecords().size(), 1);
    ASSERT_EQ(again.viewModel().openedRecords()[0]->markers().size(), 1);
    EXPECT_EQ(again.viewModel().openedRecords()[0]->markers()[0].label, QStringLiteral("Last word"));
}

} // namespace
} // namespace rythmora
