// The export sheet: its model with stand-ins for the save panel, the mail client and the alerts,
// and the widget driven by keys and clicks.
#include "platform/bookmark_service.h"
#include "platform/folder_access.h"
#include "preferences/key_value_store.h"
#include "preferences/preferences_store.h"
#include "report/report_export_model.h"
#include "report/report_export_sheet.h"
#include "report/report_pdf_composer.h"
#include "report/report_texts.h"
#include "tests/platform/collected_notices.h"
#include "tests/report/pdf_tools.h"
#include "tests/report/report_samples.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/platform_fakes.h"
#include "ui/dialog_file_chooser.h"
#include "ui/message_box_alert_presenter.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace rythmora {
namespace {

using namespace testsupport;

// The exam time passed to every model, so suggested file names, mail subjects and bodies come out
// the same on every run.
const QDateTime kExamDate(QDate(2026, 12, 15), QTime(9, 30));

// Bookmarks are made from plain paths and folders are opened through the system. Notices go to the
// given collector, where a test can read them.
PreferencesPlatform preferencesPlatform(CollectedNotices &notices) {
    return PreferencesPlatform{std::make_shared<PathBookmarkService>(),
                               std::make_shared<SystemFolderAccess>(), notices};
}

// Returns an empty array when the file cannot be opened, so a missing file differs from any
// expected PDF bytes.
QByteArray contentsOf(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Hidden files count, so a leftover temporary file whose name starts with a dot would still make a
// test fail.
QStringList filesIn(const QString &folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Downloads may be a folder other programs write to while the test runs: only PDFs count.
QStringList pdfsIn(const QString &folder) {
    // Only files ending in .pdf, hidden ones included, are listed.
    return QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files | QDir::Hidden);
}

class ReportExport : public ::testing::Test {
  protected:
    // Each test gets its own temporary root with a "reports" folder in it. QTemporaryDir deletes
    // the whole tree when the fixture is destroyed.
    void SetUp() override {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        ASSERT_TRUE(root_.isValid());
        folder_ = root_.filePath(QStringLiteral("reports"));
        ASSERT_TRUE(QDir().mkpath(folder_));
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    // By default there is one labelled marker, "Tilt", at 3 s. Each call makes a new UUID.
    ReportExportContext context(QList<ChronogramMarker> markers = {marker(3, QStringLiteral("Tilt"))}) const {
        return ReportExportContext{QUuid::createUuid(), ChartSample{}.make(),
                                   ConfoundingFactors{true, false, false, false, false}, std::move(markers),
                                   RecordOrigin::recorded};
    }

    // Each composition gives different bytes, so a test sees which one was saved or sent.
    ReportPDFComposeFunction countingComposer() {
        // Each call adds one to compositions_ and returns "%PDF-" followed by that count, so the
        // first composition is "%PDF-1". It also records the markers it was given.
        return
            [this](const ClinicalAnalysisReport &, const ReportExportMetadata &, const ConfoundingFactors &,
                   const QList<ChronogramMarker> &markers, RecordOrigin) -> std::optional<QByteArray> {
                ++compositions_;
                composedMarkers_ = markers;
                return QByteArray("%PDF-") + QByteArray::number(compositions_);
            };
    }

    ReportExportServices services(ReportPDFComposeFunction compose) {
        // The services refer to the fixture's fakes. attachments_ is read here, so a test that
        // replaces it must do so before it builds the model.
        return ReportExportServices{preferences_, chooser_, mail_, alerts_, std::move(compose), attachments_};
    }

    std::unique_ptr<ReportExportModel> model(ReportPDFComposeFunction compose, ReportExportContext c) {
        // A new model gets a new spy, so dismissed_ counts only the signals of the latest model.
        auto m = std::make_unique<ReportExportModel>(std::move(c), services(std::move(compose)), kExamDate);
        dismissed_ = std::make_unique<QSignalSpy>(m.get(), &ReportExportModel::dismissRequested);
        return m;
    }
    std::unique_ptr<ReportExportModel> model() { return model(countingComposer(), context()); }

    // The page is composed on a worker thread: its result comes on a later turn of the event loop.
    static void composed(const ReportExportModel &m) {
        // Processes events while it waits, up to 20 s, so the worker thread's result can be
        // delivered and the model can leave its saving state.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !m.isSaving(); }, 20000));
    }
    bool answerWhenAsked(const QString &path) {
        // Waits, processing events, until the chooser holds a request, then answers it with the
        // path. Gives false if no request came or the answer was refused.
        return QTest::qWaitFor([&] { return !chooser_.pending.empty(); }, 20000) && chooser_.answer(path);
    }

    const SaveFileRequest *lastSaveRequest() const {
        // Null when no panel was asked for. The std::get_if below also gives null when the last
        // request was not a save request.
        if (chooser_.asked.empty()) return nullptr;
        return std::get_if<SaveFileRequest>(&chooser_.asked.back());
    }
    std::optional<QString> rememberedFolder() const {
        // Reads the preference key straight from the memory store, so a folder that was never
        // remembered gives nullopt.
        return settings_->text(PreferencesStore::Keys::lastPDFExportFolderPath);
    }

    QTemporaryDir root_;
    QString folder_;
    std::shared_ptr<MemoryKeyValueStore> settings_ = std::make_shared<MemoryKeyValueStore>();
    CollectedNotices notices_;
    // Members are built in declaration order, so settings_ and notices_ exist before this store
    // uses them.
    PreferencesStore preferences_{settings_, {}, preferencesPlatform(notices_)};
    FakeFileChooser chooser_;
    FakeMailComposer mail_;
    FakeAlertPresenter alerts_;
    // The attachment folder lies under root_, which is declared earlier and therefore already
    // created.
    std::shared_ptr<MailAttachmentStore> attachments_ =
        std::make_shared<MailAttachmentStore>(root_.filePath(QStringLiteral("cache/mail-attachments")));
    int compositions_ = 0;
    QList<ChronogramMarker> composedMarkers_;
    std::unique_ptr<QSignalSpy> dismissed_;
};

// ---- Saving ----

TEST_F(ReportExport, StartsEmptyWithTheMarkersIncluded) {
    // The metadata starts with an empty name and comment and with the given exam date.
    const auto m = model();
    EXPECT_EQ(m->metadata(), (ReportExportMetadata{QString(), kExamDate, QString()}));
    EXPECT_TRUE(m->includeMarkers());
    EXPECT_TRUE(m->canChooseMarkers());
    EXPECT_EQ(m->effectiveMarkers(), m->context().markers);
    EXPECT_FALSE(m->isSaving());
    EXPECT_FALSE(m->saveErrorDetail());
    EXPECT_FALSE(m->isMailUnavailableAlertPresented());
}

TEST_F(ReportExport, CancelledPanelWritesNothingAndKeepsTheEntries) {
    // Downloads is the starting folder while none has been remembered. Its PDFs are listed before
    // the test, to show that cancelling adds none.
    const QString downloads = preferences_.defaultDownloadsURL().toLocalFile();
    const QStringList downloaded = pdfsIn(downloads);
    const auto m = model();
    // Leading, trailing and doubled spaces and an accented letter: the suggested name is trimmed,
    // uses one hyphen per gap and drops the accent, while the stored name stays as typed.
    m->setPatientName(QStringLiteral("  Émilie  Dupont "));
    m->setComment(QStringLiteral("Resting."));
    m->savePDF();
    composed(*m);
    const SaveFileRequest *request = lastSaveRequest();
    ASSERT_NE(request, nullptr);
    // The remembered folder (none yet: Downloads) and the suggested name of the name as typed.
    EXPECT_EQ(request->startFolder, downloads);
    EXPECT_EQ(request->proposedName, QStringLiteral("Rapport-HRV-Emilie-Dupont-2026-12-15.pdf"));
    EXPECT_EQ(request->defaultSuffix, QStringLiteral("pdf"));
    // The model stays busy while the panel is open.
    EXPECT_TRUE(m->isBusy());

    // Cancelling frees the model, writes nothing, remembers no folder and keeps both entries.
    ASSERT_TRUE(chooser_.cancel());
    EXPECT_FALSE(m->isBusy());
    EXPECT_TRUE(filesIn(folder_).isEmpty());
    EXPECT_EQ(pdfsIn(downloads), downloaded);
    EXPECT_EQ(dismissed_->count(), 0);
    EXPECT_TRUE(alerts_.presented.empty());
    EXPECT_FALSE(rememberedFolder());
    EXPECT_EQ(m->metadata().patientName, QStringLiteral("  Émilie  Dupont "));
    EXPECT_EQ(m->metadata().comment, QStringLiteral("Resting."));
}

TEST_F(ReportExport, WriteFailureShowsTheErrorAndRemembersNothing) {
    const struct {
        const char *name;
        QString path;
    } cases[] = {
        {"missing folder", folder_ + QStringLiteral("/no/such/folder/report.pdf")},
        {"a folder in the way", folder_},
    };
    for (const auto &c : cases) {
        const auto m = model();
        m->savePDF();
        composed(*m);
        ASSERT_TRUE(answerWhenAsked(c.path)) << c.name;
        ASSERT_EQ(alerts_.open.size(), 1u) << c.name;
        const Alert &alert = alerts_.open.front().alert;
        // The title is this prefix followed by the file name.
        EXPECT_TRUE(alert.title.startsWith(QStringLiteral("Could not save the PDF: "))) << c.name;
        EXPECT_FALSE(alert.message.isEmpty()) << c.name;
        // The model keeps the alert's message as its error detail until the alert is answered.
        EXPECT_EQ(m->saveErrorDetail(), alert.message) << c.name;
        ASSERT_EQ(alert.buttons.size(), 1u);
        EXPECT_EQ(alert.buttons[0].title, QStringLiteral("Done"));
        // The only button is "Done", in the cancel role.
        EXPECT_EQ(alert.buttons[0].role, AlertButtonRole::cancel);
        EXPECT_EQ(dismissed_->count(), 0) << c.name;
        EXPECT_FALSE(rememberedFolder()) << c.name;
        EXPECT_FALSE(m->isClosed());
        ASSERT_TRUE(alerts_.choose(0));
        // Answering the alert clears the detail, ready for the next pass.
        EXPECT_FALSE(m->saveErrorDetail()) << c.name;
    }
    // Neither pass left any file in the reports folder.
    EXPECT_TRUE(filesIn(folder_).isEmpty());
}

// A full disk while the PDF is written over an earlier report: that report stays byte for byte,
// the error alert is shown and the sheet stays open.
TEST_F(ReportExport, FullDiskKeepsTheEarlierReportAndShowsTheError) {
    const QString path = folder_ + QStringLiteral("/report.pdf");
    // An earlier report already sits at the path the save will replace.
    const QByteArray earlier = "%PDF-earlier";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(earlier), earlier.size());
    }
    // This composer returns more than 256 KiB, well past the 16 KiB file size limit below, so the
    // write fails partway.
    const auto m = model(
        [](const ClinicalAnalysisReport &, const ReportExportMetadata &, const ConfoundingFactors &,
           const QList<ChronogramMarker> &, RecordOrigin) -> std::optional<QByteArray> {
            return QByteArray("%PDF-") + QByteArray(qsizetype{256} * 1024, 'x');
        },
        context());

    // The save runs under a 16 KiB file size limit. The lambda turns what the user would see into
    // text, one line per open alert plus a line if the sheet was dismissed or a folder remembered,
    // and the test reads that text as run.report.
    const LimitedRun run = runWithFileSizeLimit(std::size_t{16} * 1024, [&] {
        m->savePDF();
        if (!answerWhenAsked(path)) return std::string("no save panel");
        std::string told;
        for (const auto &open : alerts_.open)
            told +=
                (open.alert.title + QLatin1Char('|') + open.alert.message + QLatin1Char('\n')).toStdString();
        if (dismissed_->count() != 0) told += "dismissed\n";
        if (rememberedFolder()) told += "folder remembered\n";
        return told;
    });
    ASSERT_TRUE(run.exited) << run.report;
    // rfind starting at 0 can only match at the start, so this checks that the report begins with
    // this title.
    EXPECT_EQ(run.report.rfind("Could not save the PDF: report.pdf|", 0), 0u) << run.report;
    EXPECT_NE(run.report.find(fileTooLargeText().toStdString()), std::string::npos)
        << "says why: " << run.report;
    // A single newline means one alert and no "dismissed" or "folder remembered" line.
    EXPECT_EQ(std::count(run.report.begin(), run.report.end(), '\n'), 1) << "one alert only: " << run.report;
    // The earlier report is unchanged, byte for byte.
    EXPECT_EQ(contentsOf(path), earlier);
    EXPECT_EQ(filesIn(folder_), QStringList{QStringLiteral("report.pdf")}) << "no temporary file left behind";
}

TEST_F(ReportExport, SuccessWritesRemembersTheFolderAndCloses) {
    // A folder below reports, so the remembered folder is shown to be the saved file's own folder.
    const QString newFolder = folder_ + QStringLiteral("/2026");
    ASSERT_TRUE(QDir().mkpath(newFolder));
    const QString path = newFolder + QStringLiteral("/report.pdf");
    {
        // An existing file is replaced as a whole.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // The old file has 10000 bytes and the new content is a few bytes. A write that kept the
        // old length would leave its tail behind.
        old.write(QByteArray(10000, 'x'));
    }
    {
        const auto m = model();
        m->savePDF();
        composed(*m);
        ASSERT_TRUE(answerWhenAsked(path));
        // The first composition's bytes, and only those.
        EXPECT_EQ(contentsOf(path), QByteArray("%PDF-1"));
        EXPECT_EQ(filesIn(newFolder), QStringList{QStringLiteral("report.pdf")}); // no temporary left
        // Success asks once for the sheet to close.
        EXPECT_EQ(dismissed_->count(), 1);
        EXPECT_TRUE(alerts_.presented.empty());
        EXPECT_EQ(rememberedFolder(), newFolder);
    }
    // The next export's panel opens there.
    const auto next = model();
    next->savePDF();
    composed(*next);
    ASSERT_NE(lastSaveRequest(), nullptr);
    EXPECT_EQ(lastSaveRequest()->startFolder, newFolder);
}

TEST_F(ReportExport, TheRememberedFolderOutlivesARestart) {
    // The settings live in a file under the temporary root, so a second store can read what the
    // first one wrote.
    const QString file = root_.filePath(QStringLiteral("config/settings.json"));
    const QString target = folder_ + QStringLiteral("/report.pdf");
    {
        PreferencesStore stored(std::make_shared<SettingsKeyValueStore>(file), {},
                                preferencesPlatform(notices_));
        ReportExportModel m(
            context(),
            ReportExportServices{stored, chooser_, mail_, alerts_, countingComposer(), attachments_},
            kExamDate);
        m.savePDF();
        composed(m);
        ASSERT_TRUE(answerWhenAsked(target));
        ASSERT_TRUE(QFileInfo::exists(target));
    }
    // A new store on the same file returns the folder of the saved report.
    PreferencesStore restarted(std::make_shared<SettingsKeyValueStore>(file), {},
                               preferencesPlatform(notices_));
    EXPECT_EQ(restarted.pdfExportFolderURL().toLocalFile(), folder_);
}

TEST_F(ReportExport, NoPDFShowsTheComposerErrorForBothActions) {
    // A composer that produces nothing.
    const ReportPDFComposeFunction failing = [](const auto &, const auto &, const auto &, const auto &,
                                                RecordOrigin) -> std::optional<QByteArray> {
        return std::nullopt;
    };
    // Saving and mailing must both stop at composition and show the same message.
    for (const bool mail : {false, true}) {
        const auto m = model(failing, context());
        if (mail)
            m->sendReportByEmail();
        else
            m->savePDF();
        composed(*m);
        ASSERT_FALSE(alerts_.open.empty());
        // The composer's own words, not an internal name.
        EXPECT_EQ(alerts_.open.back().alert.message, QStringLiteral("The PDF report could not be created."));
        EXPECT_EQ(m->saveErrorDetail(), QStringLiteral("The PDF report could not be created."));
        // The chooser and the mail fake are shared by both passes and must stay empty, so neither
        // action got past composition.
        EXPECT_TRUE(chooser_.asked.empty());
        EXPECT_TRUE(mail_.asked.empty());
        EXPECT_FALSE(m->isSaving());
        EXPECT_EQ(dismissed_->count(), 0);
        // Closes the alert, so the next pass starts with no alert open.
        alerts_.choose(0);
    }
}

// ---- Markers ----

TEST_F(ReportExport, UncheckedMarkersAreLeftOutOfTheComposition) {
    const auto m = model();
    // Unticking empties the effective markers at once.
    m->setIncludeMarkers(false);
    EXPECT_TRUE(m->effectiveMarkers().isEmpty());
    m->savePDF();
    composed(*m);
    // The composer received no markers.
    EXPECT_TRUE(composedMarkers_.isEmpty());
    // The panel is cancelled so the model is free for the next action.
    chooser_.cancel();
    m->setIncludeMarkers(true);
    m->sendReportByEmail();
    composed(*m);
    // Ticked again, mailing composes with the context's markers.
    EXPECT_EQ(composedMarkers_, m->context().markers);
}

TEST_F(ReportExport, WithoutMarkersTheOptionStaysTicked) {
    const auto m = model(countingComposer(), context({}));
    // With no markers the option cannot be chosen, and setting it to false leaves it true.
    EXPECT_FALSE(m->canChooseMarkers());
    m->setIncludeMarkers(false);
    EXPECT_TRUE(m->includeMarkers());
}

// ---- E-mail ----

TEST_F(ReportExport, MailWithAndWithoutAName) {
    // Typed names with stray whitespace are trimmed. A name made only of whitespace counts as no
    // name, so the subject, body and file name leave the name out.
    const struct {
        const char *typed;
        const char *subject;
        const char *body;
        const char *fileName;
    } cases[] = {
        {"  Jean Dupont\n", "HRV Report — Jean Dupont — Dec 15, 2026",
         "Hello,\n\nPlease find attached the heart rate variability (HRV) analysis report for Jean Dupont "
         "(exam of "
         "Dec 15, 2026).\n\nBest regards,",
         "Rapport-HRV-Jean-Dupont-2026-12-15.pdf"},
        {" \t\n ", "HRV Report — Dec 15, 2026",
         "Hello,\n\nPlease find attached the heart rate variability (HRV) analysis report for the exam of "
         "Dec 15, "
         "2026.\n\nBest regards,",
         "Rapport-HRV-2026-12-15.pdf"},
    };
    for (const auto &c : cases) {
        const auto m = model();
        m->setPatientName(QString::fromUtf8(c.typed));
        m->sendReportByEmail();
        composed(*m);
        ASSERT_FALSE(mail_.asked.empty()) << c.typed;
        const auto &asked = mail_.asked.back();
        EXPECT_EQ(asked.draft.subject, QString::fromUtf8(c.subject));
        EXPECT_EQ(asked.draft.body, QString::fromUtf8(c.body));
        EXPECT_EQ(QFileInfo(asked.draft.attachmentPath).fileName(), QString::fromUtf8(c.fileName));
        // The attachment lies inside the attachment store's base folder.
        EXPECT_TRUE(asked.draft.attachmentPath.startsWith(attachments_->baseFolder() + QLatin1Char('/')));
        // The attachment holds the bytes of the latest composition.
        EXPECT_EQ(asked.attachment, QByteArray("%PDF-") + QByteArray::number(compositions_));
        // The model stays busy until the mail client answers.
        EXPECT_TRUE(m->isBusy());
        EXPECT_EQ(dismissed_->count(), 0);
        // Handing the message over closes the sheet.
        ASSERT_TRUE(mail_.finish(MailComposeResult::handedOver));
        EXPECT_EQ(dismissed_->count(), 1);
        // The mail client reads the attachment later: it stays.
        EXPECT_TRUE(QFileInfo::exists(asked.draft.attachmentPath));
    }
    EXPECT_TRUE(alerts_.presented.empty());
}

TEST_F(ReportExport, MailUsesTheMediumDateThePageTheLongOne) {
    EXPECT_EQ(reportExamDateText(kExamDate), QStringLiteral("December 15, 2026"));
    const auto m = model();
    m->setPatientName(QStringLiteral("Anne"));
    m->sendReportByEmail();
    composed(*m);
    ASSERT_FALSE(mail_.asked.empty());
    EXPECT_EQ(mail_.asked.back().draft.subject, QStringLiteral("HRV Report — Anne — Dec 15, 2026"));
}

TEST_F(ReportExport, TwoMailsOfTheSameNameKeepTheirOwnAttachments) {
    // The same name twice, so both attachments get the same file name.
    for (int i = 0; i < 2; ++i) {
        const auto m = model();
        m->setPatientName(QStringLiteral("Jean Dupont"));
        m->sendReportByEmail();
        composed(*m);
        mail_.finish(MailComposeResult::handedOver);
    }
    ASSERT_EQ(mail_.asked.size(), 2u);
    const QString first = mail_.asked[0].draft.attachmentPath;
    const QString second = mail_.asked[1].draft.attachmentPath;
    // The paths differ while the file names match, so each attachment sits in its own folder.
    EXPECT_NE(first, second);
    EXPECT_EQ(QFileInfo(first).fileName(), QFileInfo(second).fileName());
    // The first mail client still finds its own file unchanged.
    EXPECT_EQ(contentsOf(first), QByteArray("%PDF-1"));
    EXPECT_EQ(contentsOf(second), QByteArray("%PDF-2"));
}

TEST_F(ReportExport, MailUnavailableSavesTheSameBytesWithoutComposingAgain) {
    // Each way the mail tool can fail leads to the same alert and fallback.
    for (const MailComposeResult failure : {MailComposeResult::toolMissing, MailComposeResult::actionFailed,
                                            MailComposeResult::fileUnreadable}) {
        const auto m = model();
        // The composition count before this pass, to show later that the fallback save composes
        // nothing more.
        const int before = compositions_;
        m->sendReportByEmail();
        composed(*m);
        ASSERT_FALSE(mail_.asked.empty());
        const QByteArray sent = mail_.asked.back().attachment;
        const QString attachment = mail_.asked.back().draft.attachmentPath;
        ASSERT_TRUE(mail_.finish(failure));

        EXPECT_TRUE(m->isMailUnavailableAlertPresented());
        // The model keeps the mailed bytes for the fallback save.
        EXPECT_EQ(m->mailFallbackPDFData(), sent);
        ASSERT_EQ(alerts_.open.size(), 1u);
        const Alert &alert = alerts_.open.front().alert;
        EXPECT_EQ(alert.title, QStringLiteral("Email Unavailable"));
        EXPECT_EQ(alert.message,
                  QStringLiteral("No mail tool could take the message on this computer. Save the PDF "
                                 "instead and attach it to your message manually."));
        ASSERT_EQ(alert.buttons.size(), 1u);
        EXPECT_EQ(alert.buttons[0].title, QStringLiteral("Done"));
        // Nobody will read the attachment: the patient's data does not stay behind.
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(attachment).path()));
        EXPECT_EQ(dismissed_->count(), 0);

        // The number of panels so far, to show that answering the alert opens exactly one more.
        const std::size_t panels = chooser_.asked.size();
        // Choosing "Done" opens a save panel straight away.
        ASSERT_TRUE(alerts_.choose(0));
        EXPECT_FALSE(m->isMailUnavailableAlertPresented());
        EXPECT_FALSE(m->mailFallbackPDFData());
        ASSERT_EQ(chooser_.asked.size(), panels + 1);
        // No name was typed, so the suggested name has only the date.
        EXPECT_EQ(lastSaveRequest()->proposedName, QStringLiteral("Rapport-HRV-2026-12-15.pdf"));
        const QString path = folder_ + QStringLiteral("/fallback.pdf");
        ASSERT_TRUE(answerWhenAsked(path));
        // The saved file holds exactly the mailed bytes.
        EXPECT_EQ(contentsOf(path), sent);
        // Only the composition for the mail happened. The fallback save reuses its bytes.
        EXPECT_EQ(compositions_, before + 1);
        EXPECT_EQ(dismissed_->count(), 1);
        // Removing the file leaves the reports folder empty for the next pass.
        QFile::remove(path);
    }
}

TEST_F(ReportExport, AnAttachmentThatCannotBeWrittenShowsTheError) {
    // A file where the attachment folder should be.
    const QString blocked = root_.filePath(QStringLiteral("blocked"));
    {
        QFile file(blocked);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // The store's base folder is a plain file, so no attachment folder can be made there.
    attachments_ = std::make_shared<MailAttachmentStore>(blocked);
    const auto m = model();
    m->sendReportByEmail();
    composed(*m);
    // The attachment fails before the mail tool is asked.
    EXPECT_TRUE(mail_.asked.empty());
    ASSERT_EQ(alerts_.open.size(), 1u);
    // The title uses the suggested file name, which has only the date since no name was typed.
    EXPECT_EQ(alerts_.open.front().alert.title,
              QStringLiteral("Could not save the PDF: Rapport-HRV-2026-12-15.pdf"));
    EXPECT_EQ(m->saveErrorDetail(), alerts_.open.front().alert.message);
    // The sheet stays open after the failure.
    EXPECT_FALSE(m->isClosed());
}

TEST_F(ReportExport, AnswersAfterCancelAreIgnored) {
    const auto m = model();
    m->savePDF();
    composed(*m);
    // Cancelling while the panel is open makes any later answer count for nothing.
    m->cancel();
    // The chooser still accepts the answer, but the model writes no file, remembers no folder and
    // does not close.
    ASSERT_TRUE(answerWhenAsked(folder_ + QStringLiteral("/late.pdf")));
    EXPECT_TRUE(filesIn(folder_).isEmpty());
    EXPECT_FALSE(rememberedFolder());
    EXPECT_EQ(dismissed_->count(), 0);
}

// ---- The widget ----

class ReportExportSheetWidget : public ReportExport {
  protected:
    // The sheet takes no exam date, so the date is set on its model after construction. Then the
    // window is shown and waited for.
    std::unique_ptr<ReportExportSheet> sheet(ReportExportContext c) {
        auto s = std::make_unique<ReportExportSheet>(std::move(c), services(countingComposer()));
        s->model().setExamDate(kExamDate);
        s->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(s.get()));
        return s;
    }
    template <class W> static W *find(QWidget *root, const char *name) {
        // Finds a child by object name and gives null when there is none.
        return root->findChild<W *>(QString::fromLatin1(name));
    }
};

TEST_F(ReportExportSheetWidget, ReturnSavesEscapeClosesWithoutWriting) {
    {
        auto s = sheet(context());
        auto *name = find<QLineEdit>(s.get(), ReportExportSheet::kPatientNameName);
        ASSERT_NE(name, nullptr);
        name->setFocus();
        QTest::keyClicks(name, QStringLiteral("Jean"));
        EXPECT_EQ(s->model().metadata().patientName, QStringLiteral("Jean"));
        // Return in the name field starts the save.
        QTest::keyClick(name, Qt::Key_Return);
        // Composing: the indicator shows, and no second action.
        EXPECT_TRUE(find<QProgressBar>(s.get(), ReportExportSheet::kProgressName)->isVisible());
        EXPECT_FALSE(find<QPushButton>(s.get(), ReportExportSheet::kSaveName)->isEnabled());
        composed(s->model());
        EXPECT_FALSE(find<QProgressBar>(s.get(), ReportExportSheet::kProgressName)->isVisible());
        ASSERT_NE(lastSaveRequest(), nullptr);
        EXPECT_EQ(lastSaveRequest()->proposedName, QStringLiteral("Rapport-HRV-Jean-2026-12-15.pdf"));
        // While the panel is open, no second action.
        EXPECT_FALSE(find<QPushButton>(s.get(), ReportExportSheet::kSaveName)->isEnabled());
        EXPECT_FALSE(find<QPushButton>(s.get(), ReportExportSheet::kEmailName)->isEnabled());
        const QString path = folder_ + QStringLiteral("/saved.pdf");
        ASSERT_TRUE(answerWhenAsked(path));
        EXPECT_TRUE(QFileInfo::exists(path));
        // A saved file accepts the dialog and hides it.
        EXPECT_EQ(s->result(), QDialog::Accepted);
        EXPECT_FALSE(s->isVisible());
    }
    {
        // The number of panels so far, to show that Escape opens none.
        const std::size_t panels = chooser_.asked.size();
        auto s = sheet(context());
        // Escape rejects the sheet without composing, asking for a panel or mailing.
        QTest::keyClick(s.get(), Qt::Key_Escape);
        EXPECT_EQ(s->result(), QDialog::Rejected);
        EXPECT_FALSE(s->isVisible());
        EXPECT_EQ(chooser_.asked.size(), panels);
        EXPECT_TRUE(mail_.asked.empty());
        // Only the first block's file is in the folder.
        EXPECT_EQ(filesIn(folder_), QStringList{QStringLiteral("saved.pdf")});
    }
}

TEST_F(ReportExportSheetWidget, CancelButtonClosesWithoutWriting) {
    auto s = sheet(context());
    QTest::mouseClick(find<QPushButton>(s.get(), ReportExportSheet::kCancelName), Qt::LeftButton);
    EXPECT_EQ(s->result(), QDialog::Rejected);
    // Cancelling does not even compose.
    EXPECT_TRUE(chooser_.asked.empty());
    EXPECT_EQ(compositions_, 0);
}

TEST_F(ReportExportSheetWidget, MarkersOptionDrivesThePreview) {
    auto s = sheet(context());
    auto *box = find<QCheckBox>(s.get(), ReportExportSheet::kIncludeMarkersName);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(box->isEnabled());
    // Counts the annotation marks in the preview's chronogram, which are the marker flags.
    const auto flags = [&] {
        int n = 0;
        for (const plot::Mark &mark : s->preview()->pageLayout().chronogram)
            if (std::holds_alternative<plot::AnnotationMark>(mark)) ++n;
        return n;
    };
    EXPECT_EQ(flags(), 1);
    // Clicks 4 px from the left edge at half the height, not at the centre. The model and the
    // preview follow at once.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
    EXPECT_FALSE(s->model().includeMarkers());
    EXPECT_EQ(flags(), 0);

    // A context without markers gives a box that is ticked and disabled.
    auto bare = sheet(context({}));
    auto *bareBox = find<QCheckBox>(bare.get(), ReportExportSheet::kIncludeMarkersName);
    EXPECT_TRUE(bareBox->isChecked());
    EXPECT_FALSE(bareBox->isEnabled());
}

TEST_F(ReportExportSheetWidget, EditorsOnThePageWriteTheEntries) {
    auto s = sheet(context());
    ReportPagePreview *preview = s->preview();
    auto *name = find<QLineEdit>(s.get(), ReportExportSheet::kPatientNameName);
    auto *date = find<QDateEdit>(s.get(), ReportExportSheet::kExamDateName);
    auto *comment = find<QPlainTextEdit>(s.get(), ReportExportSheet::kCommentName);
    ASSERT_TRUE(name && date && comment);
    // Placeholders show while the fields are empty.
    EXPECT_EQ(name->placeholderText(), QStringLiteral("—"));
    EXPECT_EQ(comment->placeholderText(), QStringLiteral("Clinical observations…"));
    EXPECT_EQ(date->date(), QDate(2026, 12, 15));

    // Each editor sits on its place of the scaled page.
    const ReportPreviewPlacement p = preview->placement();
    // The default window leaves the page at more than half size.
    EXPECT_GT(p.scale, 0.5);
    const ReportPageLayout &layout = preview->pageLayout();
    // Position within 1 px and size within 2 px, which allows for rounding the scaled page
    // rectangle to whole widget pixels.
    const auto expectAt = [&](QWidget *editor, const std::optional<QRectF> &pageRect) {
        ASSERT_TRUE(pageRect);
        const QRectF expected = p.map(*pageRect);
        EXPECT_NEAR(editor->geometry().left(), expected.left(), 1);
        EXPECT_NEAR(editor->geometry().top(), expected.top(), 1);
        EXPECT_NEAR(editor->geometry().width(), expected.width(), 2);
        EXPECT_NEAR(editor->geometry().height(), expected.height(), 2);
    };
    expectAt(name, layout.patientNameField);
    expectAt(date, layout.examDateField);
    expectAt(comment, layout.commentEditor);

    comment->setFocus();
    QTest::keyClicks(comment, QStringLiteral("Slept poorly."));
    // In the comment, Return adds a line break to the text and starts no save.
    QTest::keyClick(comment, Qt::Key_Return); // a line break in the comment, not a save
    EXPECT_EQ(s->model().metadata().comment, QStringLiteral("Slept poorly.\n"));
    EXPECT_TRUE(chooser_.asked.empty());

    // Only the day changes; the time of the day stays.
    date->setDate(QDate(2026, 11, 3));
    // The date editor changes only the day, and the model keeps the time of the exam.
    EXPECT_EQ(s->model().metadata().examDate, QDateTime(QDate(2026, 11, 3), QTime(9, 30)));
}

TEST_F(ReportExportSheetWidget, OpenedOverTheWindowItGoesAwayWhenClosed) {
    // Either way out closes the sheet, frees it, and tells the window once.
    for (const bool save : {false, true}) {
        QWidget window;
        window.resize(900, 900);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        int closedCount = 0;
        // The QPointer turns null once the sheet is deleted, which the end of the loop waits for.
        QPointer<ReportExportSheet> s =
            openReportExportSheet(&window, context(), services(countingComposer()), [&] { ++closedCount; });
        ASSERT_TRUE(s);
        EXPECT_TRUE(s->isVisible());
        EXPECT_EQ(s->parentWidget(), &window);
        // The sheet is modal to its parent window only.
        EXPECT_EQ(s->windowModality(), Qt::WindowModal);
        EXPECT_EQ(closedCount, 0);
        if (save) {
            QTest::mouseClick(find<QPushButton>(s, ReportExportSheet::kSaveName), Qt::LeftButton);
            ASSERT_TRUE(answerWhenAsked(folder_ + QStringLiteral("/opened.pdf")));
        } else {
            QTest::keyClick(s, Qt::Key_Escape);
        }
        // The close callback runs once as soon as the sheet closes, and still only once after the
        // sheet is deleted.
        EXPECT_EQ(closedCount, 1) << save;
        EXPECT_TRUE(QTest::qWaitFor([&] { return s.isNull(); })) << save;
        EXPECT_EQ(closedCount, 1) << save;
    }
}

TEST(ReportPreviewPlacement, FitsThePageCentred) {
    const struct {
        QSizeF region;
        double scale;
        QPointF origin;
    } cases[] = {
        {{595.2, 841.8}, 1, {0, 0}},
        {{1190.4, 841.8}, 1, {297.6, 0}},  // height limits: centred across
        {{297.6, 1000}, 0.5, {0, 289.55}}, // width limits: centred down (1000 − 420.9) / 2
        {{588, 660}, 660 / 841.8, {(588 - 595.2 * 660 / 841.8) / 2, 0}},
        {{0, 500}, 0, {0, 250}},
    };
    for (const auto &c : cases) {
        const ReportPreviewPlacement p = reportPreviewPlacement(c.region);
        EXPECT_NEAR(p.scale, c.scale, 1e-9) << c.region.width();
        EXPECT_NEAR(p.origin.x(), c.origin.x(), 1e-9) << c.region.width();
        EXPECT_NEAR(p.origin.y(), c.origin.y(), 1e-9) << c.region.width();
    }
}

// ---- The PDF it saves and the tool it mails through ----

TEST_F(ReportExportSheetWidget, SavedPDFHasItsChartsAsVectorsAndMarkersOnlyWhenIncluded) {
    // The whole test is skipped unless both tools are installed.
    for (const char *tool : {"pdftotext", "pdfimages"})
        if (!hasTool(QString::fromLatin1(tool))) GTEST_SKIP() << tool << " is not installed";
    for (const bool include : {true, false}) {
        // No compose function is given, and the saved file is still expected to be a full PDF the
        // tools can read.
        ReportExportSheet s(context({marker(3, QStringLiteral("Tilt")), marker(7.2, QString())}),
                            ReportExportServices{preferences_, chooser_, mail_, alerts_, {}, attachments_});
        s.model().setExamDate(kExamDate);
        // The box is unticked before Save is clicked, so that save leaves the markers out.
        if (!include) find<QCheckBox>(&s, ReportExportSheet::kIncludeMarkersName)->setChecked(false);
        QTest::mouseClick(find<QPushButton>(&s, ReportExportSheet::kSaveName), Qt::LeftButton);
        const QString path =
            folder_ + (include ? QStringLiteral("/with.pdf") : QStringLiteral("/without.pdf"));
        ASSERT_TRUE(answerWhenAsked(path));
        const QByteArray pdf = contentsOf(path);
        ASSERT_TRUE(pdf.startsWith("%PDF"));

        // The trailing "-" makes pdftotext write the text to its standard output.
        const QString text = runOnPdf(QStringLiteral("pdftotext"), {}, pdf, {QStringLiteral("-")}).out;
        for (const char *expected : {"R-R Intervals (corrected NN)", "Normal / corrected rhythm",
                                     "Filtered points & traces (dimmed)", "600 ms", "1000 ms", "00:05",
                                     "00:10", "Power Spectral Density", "0.00", "0.30", "0.50", "200"}) {
            EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
        }
        // The "Tilt" flag and the "Markers" legend item appear only when markers are included.
        EXPECT_EQ(text.contains(QStringLiteral("Tilt")), include);
        EXPECT_EQ(text.contains(QStringLiteral("Markers")), include);
        // The unlabelled marker's flag shows its time, beside the axis label of that second.
        EXPECT_EQ(text.count(QStringLiteral("00:07")), include ? 2 : 1);

        const ToolRun images = runOnPdf(QStringLiteral("pdfimages"), {QStringLiteral("-list")}, pdf);
        ASSERT_EQ(images.exitCode, 0);
        // No image rows: the charts are drawn as vectors, not as pictures.
        EXPECT_TRUE(tableRows(images.out).isEmpty()) << images.out.toStdString();
    }
}

// The real composer runs a stand-in xdg-email placed first on PATH, which notes what it got.
TEST_F(ReportExportSheetWidget, XdgEmailGetsTheMessageAndAPrivateAttachment) {
    const QString bin = root_.filePath(QStringLiteral("bin"));
    const QString notes = root_.filePath(QStringLiteral("notes"));
    ASSERT_TRUE(QDir().mkpath(bin));
    {
        QFile tool(bin + QStringLiteral("/xdg-email"));
        ASSERT_TRUE(tool.open(QIODevice::WriteOnly));
        // The script writes every argument NUL-terminated, the file and folder modes of its last
        // argument and a copy of that file, then exits with RYTHMORA_STANDIN_EXIT, or 0 when that
        // variable is unset.
        tool.write("#!/bin/sh\n"
                   "out=\"$RYTHMORA_STANDIN_NOTES\"\n"
                   ": > \"$out.args\"\n"
                   "for a in \"$@\"; do printf '%s\\0' \"$a\" >> \"$out.args\"; last=\"$a\"; done\n"
                   "stat -c '%a' \"$last\" > \"$out.filemode\"\n"
                   "stat -c '%a' \"$(dirname \"$last\")\" > \"$out.foldermode\"\n"
                   "cat \"$last\" > \"$out.pdf\"\n"
                   "exit \"${RYTHMORA_STANDIN_EXIT:-0}\"\n");
        tool.close();
        // Read, write and execute for the owner, so the shell can run the script.
        tool.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    const QByteArray oldPath = qgetenv("PATH");
    // The bin folder goes first on PATH, so this script is found before any installed xdg-email.
    qputenv("PATH", QFile::encodeName(bin) + ':' + oldPath);
    qputenv("RYTHMORA_STANDIN_NOTES", QFile::encodeName(notes));

    // Exit 0 and three nonzero codes. Each nonzero code must end in the mail-unavailable path.
    for (const int exitCode : {0, 3, 4, 5}) {
        qputenv("RYTHMORA_STANDIN_EXIT", QByteArray::number(exitCode));
        // Built without a path, so the program it runs is the one found on PATH, this script.
        XdgEmailComposer composer;
        ReportExportSheet s(context(),
                            ReportExportServices{preferences_, chooser_, composer, alerts_, {}, {}});
        s.model().setExamDate(kExamDate);
        // A name with a quote, a semicolon and "$(id)": the script must receive it unchanged in
        // the subject and body, while the file name keeps only its letters, joined by hyphens.
        s.model().setPatientName(QStringLiteral("O'Brien; $(id)"));
        s.show();
        QSignalSpy finished(&s, &QDialog::finished);
        const std::size_t alertsBefore = alerts_.presented.size();
        QTest::mouseClick(find<QPushButton>(&s, ReportExportSheet::kEmailName), Qt::LeftButton);
        // Waits until no tool is running and the model is idle, so the notes are complete.
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return composer.runningCount() == 0 && !s.model().isBusy(); }, 20000));

        QList<QByteArray> args = contentsOf(notes + QStringLiteral(".args")).split('\0');
        ASSERT_FALSE(args.isEmpty());
        // Every argument ends with a NUL, so the split leaves an empty last piece, which is
        // dropped.
        args.removeLast(); // after the last separator
        // Seven arguments: --utf8, --subject and its text, --body and its text, --attach and the
        // path.
        ASSERT_EQ(args.size(), 7) << exitCode;
        const QString attachment = QString::fromUtf8(args[6]);
        EXPECT_EQ(args[0], "--utf8");
        EXPECT_EQ(args[1], "--subject");
        EXPECT_EQ(QString::fromUtf8(args[2]), QStringLiteral("HRV Report — O'Brien; $(id) — Dec 15, 2026"));
        EXPECT_EQ(args[3], "--body");
        EXPECT_EQ(QString::fromUtf8(args[4]),
                  QStringLiteral("Hello,\n\nPlease find attached the heart rate variability (HRV) analysis "
                                 "report for O'Brien; $(id) (exam of Dec 15, 2026).\n\nBest regards,"));
        EXPECT_EQ(args[5], "--attach");
        EXPECT_EQ(QFileInfo(attachment).fileName(), QStringLiteral("Rapport-HRV-O-Brien-id-2026-12-15.pdf"));
        // Under the user's own cache, in a folder only the user may enter, readable by the user alone.
        EXPECT_TRUE(attachment.startsWith(MailAttachmentStore::defaultBaseFolder() + QLatin1Char('/')));
        // The modes are those the script saw while it ran: a file only the user can read and
        // write, in a folder only the user can enter.
        EXPECT_EQ(contentsOf(notes + QStringLiteral(".filemode")).trimmed(), "600");
        EXPECT_EQ(contentsOf(notes + QStringLiteral(".foldermode")).trimmed(), "700");
        EXPECT_TRUE(contentsOf(notes + QStringLiteral(".pdf")).startsWith("%PDF"));

        // Exit 0 accepts the sheet and keeps the attachment for the mail client to read.
        if (exitCode == 0) {
            EXPECT_EQ(finished.count(), 1);
            EXPECT_EQ(s.result(), QDialog::Accepted);
            EXPECT_TRUE(QFileInfo::exists(attachment));
        } else {
            EXPECT_EQ(finished.count(), 0) << exitCode;
            ASSERT_EQ(alerts_.presented.size(), alertsBefore + 1) << exitCode;
            EXPECT_EQ(alerts_.presented.back().title, QStringLiteral("Email Unavailable"));
            EXPECT_FALSE(QFileInfo::exists(attachment));
            // On failure the fallback bytes equal the PDF the tool was handed.
            EXPECT_EQ(s.model().mailFallbackPDFData(), contentsOf(notes + QStringLiteral(".pdf")));
            // Answering the alert opens the fallback save panel, which is cancelled, so the next
            // pass starts idle.
            alerts_.choose(0);
            chooser_.cancel();
        }
    }
    // PATH gets its earlier value back.
    qputenv("PATH", oldPath);
}

template <typename T> T *openWindow(const char *objectName) {
    // Returns the first visible top-level widget of type T with that object name, or null.
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *found = qobject_cast<T *>(widget);
            found && found->objectName() == QLatin1String(objectName) && found->isVisible())
            return found;
    return nullptr;
}

// The whole road with the desktop's own dialogs: no mail tool, so the alert over the sheet leads to
// the save dialog over the sheet, in the remembered folder, and the saved PDF closes the sheet.
TEST_F(ReportExportSheetWidget, WithoutAMailToolTheRealDialogsSaveThePDF) {
    QPointer<QWidget> sheetWindow;
    // The alert and the save dialog ask for the current sheet as their parent. sheetWindow is set
    // once the sheet exists, so both open over it.
    const auto overSheet = [&sheetWindow]() -> QWidget * { return sheetWindow.data(); };
    DialogFileChooser chooser(overSheet);
    MessageBoxAlertPresenter alerts(overSheet);
    // A path with no program behind it, so the mail tool always fails.
    XdgEmailComposer composer(root_.filePath(QStringLiteral("no-such-xdg-email")));
    // Remembering a file's URL stores its folder, so the dialog should open in reports.
    preferences_.rememberPDFExportFolder(QUrl::fromLocalFile(folder_ + QStringLiteral("/earlier.pdf")));

    QWidget window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    int closedCount = 0;
    QPointer<ReportExportSheet> s = openReportExportSheet(
        &window, context(), ReportExportServices{preferences_, chooser, composer, alerts, {}, attachments_},
        [&] { ++closedCount; });
    sheetWindow = s.data();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(s));
    QTest::keyClicks(find<QLineEdit>(s, ReportExportSheet::kPatientNameName), QStringLiteral("Jean"));
    QTest::mouseClick(find<QPushButton>(s, ReportExportSheet::kEmailName), Qt::LeftButton);

    QMessageBox *box = nullptr;
    // The box appears only after composition on the worker thread, so the test polls for up to 10
    // s.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (box = openWindow<QMessageBox>(MessageBoxAlertPresenter::kBoxObjectName)) != nullptr; },
        10000));
    EXPECT_EQ(box->parentWidget(), s.data());
    EXPECT_EQ(box->text(), QStringLiteral("Email Unavailable"));
    // Nothing of the patient's stays behind for a message never composed.
    EXPECT_TRUE(QDir(attachments_->baseFolder()).isEmpty());
    // The first button, found by its object name.
    QTest::mouseClick(box->findChild<QPushButton *>(MessageBoxAlertPresenter::buttonObjectName(0)),
                      Qt::LeftButton);

    QFileDialog *dialog = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (dialog = openWindow<QFileDialog>(DialogFileChooser::kDialogObjectName)) != nullptr; }));
    EXPECT_EQ(dialog->parentWidget(), s.data());
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(folder_).canonicalPath());
    // This test sets no exam date, so the suggested name carries today's date.
    const QString proposed = QStringLiteral("Rapport-HRV-Jean-") +
                             QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) +
                             QStringLiteral(".pdf");
    ASSERT_FALSE(dialog->selectedFiles().isEmpty());
    EXPECT_EQ(QFileInfo(dialog->selectedFiles().first()).fileName(), proposed);
    // Selects the full path inside reports, so the accepted selection names exactly the file that
    // is checked below.
    dialog->selectFile(folder_ + QStringLiteral("/") + proposed);
    static_cast<QDialog *>(dialog)->accept(); // what the confirm button does

    const QString saved = folder_ + QStringLiteral("/") + proposed;
    // The file is written after the dialog closes, so the test waits for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(saved); }));
    EXPECT_TRUE(contentsOf(saved).startsWith("%PDF"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return s.isNull(); }));
    // The sheet closed, was freed and told the window once.
    EXPECT_EQ(closedCount, 1);
}

} // namespace
} // namespace rythmora
