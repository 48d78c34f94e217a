// What the export sheet does, without its widgets: the user's entries, whether the markers are
// drawn, and the two ways out, a PDF saved where the user says or handed to the mail client, with
// their alerts. The sheet binds its controls to it and closes when it asks to be dismissed.
#pragma once

#include "platform/alert_presenter.h"
#include "platform/file_chooser.h"
#include "platform/mail_attachment_store.h"
#include "platform/mail_composer.h"
#include "report/report_export.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace rythmora {

class PreferencesStore;

using ReportPDFComposeFunction = std::function<std::optional<QByteArray>(
    const ClinicalAnalysisReport &, const ReportExportMetadata &, const ConfoundingFactors &,
    const QList<ChronogramMarker> &, RecordOrigin)>;

// What the sheet works through. The preferences give the save panel's folder and remember it.
struct ReportExportServices {
    PreferencesStore &preferences;
    FileChooser &fileChooser;
    MailComposer &mailComposer;
    AlertPresenter &alerts;
    // The report PDF with the preferences' band colours when empty.
    ReportPDFComposeFunction composePDF = {};
    // The private attachment folder under the user's cache when null.
    std::shared_ptr<const MailAttachmentStore> attachments = {};
};

class ReportExportModel : public QObject {
    Q_OBJECT

  public:
    // The message of the save-error alert when no PDF could be composed: the composer's own
    // readable words.
    static QString composeFailureDetail();

    // The exam date starts at `now`, the name and the comment empty, the markers included.
    ReportExportModel(ReportExportContext context, ReportExportServices services,
                      QDateTime now = QDateTime::currentDateTime(), QObject *parent = nullptr);

    const ReportExportContext &context() const { return context_; }
    const ReportExportMetadata &metadata() const { return metadata_; }
    void setPatientName(const QString &name);
    void setExamDate(const QDateTime &date);
    void setComment(const QString &comment);

    bool includeMarkers() const { return includeMarkers_; }
    void setIncludeMarkers(bool include);
    // Without markers there is nothing to choose: the option stays ticked and cannot be changed.
    bool canChooseMarkers() const { return !context_.markers.isEmpty(); }
    // The markers the page and the PDF show.
    QList<ChronogramMarker> effectiveMarkers() const;

    // True only while a PDF is being composed (on a worker thread).
    bool isSaving() const { return isSaving_; }
    // Composing, the save panel open, or the mail client not yet answered: no second action.
    bool isBusy() const { return isSaving_ || isChoosingFile_ || isHandingOverMail_; }
    const std::optional<QString> &saveErrorDetail() const { return saveErrorDetail_; }
    bool isMailUnavailableAlertPresented() const { return isMailUnavailableAlertPresented_; }
    const std::optional<QByteArray> &mailFallbackPDFData() const { return mailFallbackPDFData_; }
    bool isClosed() const { return closed_; }

    // The window the save panel belongs to (the sheet), also when the panel is asked for from an
    // alert's answer.
    void setPanelOwner(QObject *owner) { panelOwner_ = owner; }

    // "Save as PDF…": the PDF (composed now unless given) is offered to the save panel in the
    // remembered folder under the suggested name, written atomically where the user says, and the
    // folder is remembered only once the file is written.
    void savePDF(std::optional<QByteArray> composed = std::nullopt);
    // "Send by Email": the PDF goes into a private attachment folder and to the mail client with
    // the subject and body; without a mail client the user is offered to save the same bytes.
    void sendReportByEmail();
    // "Cancel": nothing more is written, and answers still on their way are ignored.
    void cancel();

  signals:
    void changed();
    // A saved file or a message handed over: the sheet closes.
    void dismissRequested();

  private:
    // Composes the PDF off the UI thread (isSaving meanwhile), then runs `then` here with it,
    // unless the sheet was cancelled or closed in the meantime.
    void compose(std::function<void(std::optional<QByteArray>)> then);
    void offerSavePanel(QByteArray composed);
    void handOverMail(const std::optional<QByteArray> &bytes);
    void writePDF(const std::optional<QString> &path, const QByteArray &bytes);
    void mailFinished(MailComposeResult result, const QByteArray &bytes, const QString &attachmentPath);
    void showSaveError(const QString &detail, const QString &fileName);
    void showMailUnavailable();
    void setSaving(bool saving);
    void dismiss();
    QString suggestedFileName() const;
    const MailAttachmentStore &attachments() const;

    ReportExportContext context_;
    ReportExportServices services_;
    ReportExportMetadata metadata_;
    bool includeMarkers_ = true;
    bool isSaving_ = false;
    bool isChoosingFile_ = false;
    bool isHandingOverMail_ = false;
    std::optional<QString> saveErrorDetail_;
    bool isMailUnavailableAlertPresented_ = false;
    std::optional<QByteArray> mailFallbackPDFData_;
    bool closed_ = false;
    QPointer<QObject> panelOwner_;
};

} // namespace rythmora
