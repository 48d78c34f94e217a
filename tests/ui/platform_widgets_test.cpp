/*
 * Tests the Qt-backed file chooser, alert presenter and updater. The windows they open are found
 * among the application's top-level widgets by object name and then driven as a user would. The
 * chooser and the presenter report through completion callbacks, which each fixture records in a
 * vector. The tests therefore check both that nothing is reported while a window is open and that
 * exactly one answer arrives when it closes. Each fixture's TearDown closes any window still
 * visible and processes events, so the next test starts without stray dialogs.
 */
#include "ui/dialog_file_chooser.h"
#include "ui/distribution_updater.h"
#include "ui/message_box_alert_presenter.h"

#include "tests/support/platform_fakes.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace rythmora {
namespace {

// Returns the first visible top-level widget of type T with that object name, or nullptr. Hidden
// widgets are skipped, so a dismissed dialog is not found again.
template <typename T> T *openTopLevel(const char *objectName) {
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *found = qobject_cast<T *>(widget);
            found && found->objectName() == QLatin1String(objectName) && found->isVisible()) {
            return found;
        }
    }
    return nullptr;
}

class FileChooserTest : public ::testing::Test {
  protected:
    // The fixture writes one small file into a fresh temporary folder, which gives the open panel
    // something to select. QTemporaryDir removes the folder with the fixture.
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        QFile file(folder.filePath(QStringLiteral("RR_2024.txt")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("800\n");
    }
    void TearDown() override {
        // Rejecting in a loop covers more than one dialog left open by a failed test.
        while (auto *dialog = openTopLevel<QFileDialog>(DialogFileChooser::kDialogObjectName))
            dialog->reject();
        QApplication::processEvents();
    }

    QTemporaryDir folder;
    DialogFileChooser chooser;
    std::vector<std::optional<QString>> answers;
    // Every completion is appended, so answers.size() counts how often the chooser reported, and
    // nullopt marks a cancel.
    FileChooser::Completion record = [this](const std::optional<QString> &path) { answers.push_back(path); };
};

TEST_F(FileChooserTest, OpenPanelReturnsTheChosenFile) {
    chooser.chooseFileToOpen({QStringLiteral("Select a text file containing R-R intervals (in ms)"),
                              QStringLiteral("Analyze this file"),
                              folder.path(),
                              {{QStringLiteral("Text files"), {QStringLiteral("*.txt")}}}},
                             record);
    // chooseFileToOpen returns with the dialog shown and no answer yet, so the test drives the
    // dialog itself.
    auto *dialog = openTopLevel<QFileDialog>(DialogFileChooser::kDialogObjectName);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(answers.empty()); // not blocking
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Select a text file containing R-R intervals (in ms)"));
    EXPECT_EQ(dialog->labelText(QFileDialog::Accept), QStringLiteral("Analyze this file"));
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("Text files (*.txt)")});
    // Comparing canonical paths keeps the check true even when the temporary folder is reached
    // through a symbolic link.
    EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(folder.path()).canonicalPath());
    dialog->selectFile(folder.filePath(QStringLiteral("RR_2024.txt")));
    static_cast<QDialog *>(dialog)->accept(); // what the confirm button does
    ASSERT_EQ(answers.size(), 1u);
    ASSERT_TRUE(answers[0].has_value());
    EXPECT_EQ(QFileInfo(*answers[0]).canonicalFilePath(),
              QFileInfo(folder.filePath(QStringLiteral("RR_2024.txt"))).canonicalFilePath());
    EXPECT_TRUE(QFileInfo(*answers[0]).isAbsolute());
}

TEST_F(FileChooserTest, CancelGivesNothingOnce) {
    chooser.chooseFolder(
        {QStringLiteral("Recording folder"), QStringLiteral("Choose this folder"), folder.path()}, record);
    auto *dialog = openTopLevel<QFileDialog>(DialogFileChooser::kDialogObjectName);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
    EXPECT_TRUE(dialog->testOption(QFileDialog::ShowDirsOnly));
    EXPECT_EQ(dialog->labelText(QFileDialog::Accept), QStringLiteral("Choose this folder"));
    // A cancel must produce exactly one answer, and that answer must be nullopt.
    dialog->reject();
    QApplication::processEvents();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0].has_value());
}

// The save panel starts with the proposed name selected. Typing a name without a suffix, such as
// "report", and accepting must yield "report.pdf".
TEST_F(FileChooserTest, SavePanelProposesTheNameAndAddsTheSuffix) {
    chooser.chooseSaveFile({QStringLiteral("Save the report"),
                            QString(),
                            folder.path(),
                            QStringLiteral("HRV_Report_2024-01-05.pdf"),
                            QStringLiteral("pdf"),
                            {{QStringLiteral("PDF"), {QStringLiteral("*.pdf")}}}},
                           record);
    auto *dialog = openTopLevel<QFileDialog>(DialogFileChooser::kDialogObjectName);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    ASSERT_EQ(dialog->selectedFiles().size(), 1);
    EXPECT_EQ(QFileInfo(dialog->selectedFiles().first()).fileName(),
              QStringLiteral("HRV_Report_2024-01-05.pdf"));
    dialog->selectFile(QStringLiteral("report"));
    static_cast<QDialog *>(dialog)->accept(); // what the confirm button does
    ASSERT_EQ(answers.size(), 1u);
    ASSERT_TRUE(answers[0].has_value());
    EXPECT_EQ(QFileInfo(*answers[0]).fileName(), QStringLiteral("report.pdf"));
}

class AlertTest : public ::testing::Test {
  protected:
    void TearDown() override {
        while (auto *box = openTopLevel<QMessageBox>(MessageBoxAlertPresenter::kBoxObjectName))
            box->close();
        QApplication::processEvents();
    }
    MessageBoxAlertPresenter presenter;
    std::vector<int> chosen;
    // The indices of the pressed buttons are collected in the order the presses happen.
    AlertPresenter::Completion record = [this](int index) { chosen.push_back(index); };
};

TEST_F(AlertTest, SingleOkAlert) {
    // An alert with an empty button list still shows one OK button, object-named for index 0,
    // which reports 0.
    presenter.present({QStringLiteral("File Not Found"), QStringLiteral("RR_2024.txt was moved."), {}},
                      record);
    auto *box = openTopLevel<QMessageBox>(MessageBoxAlertPresenter::kBoxObjectName);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("File Not Found"));
    EXPECT_EQ(box->informativeText(), QStringLiteral("RR_2024.txt was moved."));
    auto *ok = box->findChild<QPushButton *>(MessageBoxAlertPresenter::buttonObjectName(0));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), QStringLiteral("OK"));
    EXPECT_TRUE(chosen.empty());
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(chosen, std::vector<int>{0});
}

// Escape reports the index of the cancel-role button, 2. The default button is "Keep" at index 1,
// not the destructive button first in the list. Presenting the same alert again on the same
// presenter and clicking button 0 appends 0 after the 2.
TEST_F(AlertTest, ButtonsReportTheirIndexAndEscapeCancels) {
    const Alert confirm{QStringLiteral("Move to Trash?"),
                        QStringLiteral("The file is moved to the Trash."),
                        {{QStringLiteral("Move to Trash"), AlertButtonRole::destructive},
                         {QStringLiteral("Keep"), AlertButtonRole::normal},
                         {QStringLiteral("Cancel"), AlertButtonRole::cancel}}};
    presenter.present(confirm, record);
    auto *box = openTopLevel<QMessageBox>(MessageBoxAlertPresenter::kBoxObjectName);
    ASSERT_NE(box, nullptr);
    // A destructive button is never the default.
    EXPECT_EQ(box->defaultButton(),
              box->findChild<QPushButton *>(MessageBoxAlertPresenter::buttonObjectName(1)));
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_EQ(chosen, std::vector<int>{2});

    presenter.present(confirm, record);
    box = openTopLevel<QMessageBox>(MessageBoxAlertPresenter::kBoxObjectName);
    ASSERT_NE(box, nullptr);
    QTest::mouseClick(box->findChild<QPushButton *>(MessageBoxAlertPresenter::buttonObjectName(0)),
                      Qt::LeftButton);
    EXPECT_EQ(chosen, (std::vector<int>{2, 0}));
}

// A file name such as "<a href=…>" in a message is shown as written, not as a link.
TEST_F(AlertTest, MessagesAreNeverMarkup) {
    // Whichever labels the box uses for title and message, each one holding a '<' must be plain
    // text and must not open links.
    presenter.present(
        {QStringLiteral("<b>Title</b>"), QStringLiteral("<a href=\"http://example.com\">RR.txt</a>"), {}});
    auto *box = openTopLevel<QMessageBox>(MessageBoxAlertPresenter::kBoxObjectName);
    ASSERT_NE(box, nullptr);
    for (QLabel *label : box->findChildren<QLabel *>()) {
        if (label->text().contains(u'<')) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << qPrintable(label->objectName());
            EXPECT_FALSE(label->openExternalLinks()) << qPrintable(label->objectName());
        }
    }
}

// With a fake presenter, start shows nothing. checkForUpdates presents one alert with no buttons,
// saying that updates come from the package manager.
TEST(DistributionUpdater, NothingAtLaunchAndTheCheckSaysWhereUpdatesComeFrom) {
    auto alerts = std::make_shared<testsupport::FakeAlertPresenter>();
    DistributionUpdater updater(alerts);
    updater.start();
    EXPECT_TRUE(alerts->presented.empty());
    updater.checkForUpdates();
    ASSERT_EQ(alerts->presented.size(), 1u);
    EXPECT_EQ(alerts->presented[0].title, QStringLiteral("Check for Updates"));
    EXPECT_TRUE(alerts->presented[0].message.contains(QStringLiteral("package manager")));
    EXPECT_TRUE(alerts->presented[0].buttons.empty());
}

} // namespace
} // namespace rythmora
