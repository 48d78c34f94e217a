#include "report/report_export_model.h"

#include "preferences/preferences_store.h"
#include "report/report_pdf_composer.h"
#include "report/report_texts.h"
#include "ui/clinical_theme.h"
#include "ui/formatting.h"

#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QUrl>

#include <utility>

namespace rythmora {

namespace {

// A short write is no error to QSaveFile; writing on brings out the real cause (a full disk). The
// file is opened unbuffered for this: through the buffer, a short write comes back with no cause.
bool writeAll(QSaveFile &file, const QByteArray &bytes) {
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 n = file.write(bytes.constData() + written, bytes.size() - written);
        if (n <= 0) return false;
        written += n;
    }
    return true;
}

} // namespace

ReportExportModel::ReportExportModel(ReportExportContext context, ReportExportServices services,
                                     QDateTime now, QObject *parent)
    : QObject(parent), context_(std::move(context)),
      services_(std::move(services)), metadata_{QString(), std::move(now), QString()} {
    if (!services_.attachments) services_.attachments = std::make_shared<const MailAttachmentStore>();
}

void ReportExportModel::setPatientName(const QString &name) {
    if (metadata_.patientName == name) return;
    metadata_.patientName = name;
    emit changed();
}

void ReportExportModel::setExamDate(const QDateTime &date) {
    if (metadata_.examDate == date) return;
    metadata_.examDate = date;
    emit changed();
}

void ReportExportModel::setComment(const QString &comment) {
    if (metadata_.comment == comment) return;
    metadata_.comment = comment;
    emit changed();
}

void ReportExportModel::setIncludeMarkers(bool include) {
    if (!canChooseMarkers() || includeMarkers_ == include) return;
    includeMarkers_ = include;
    emit changed();
}

QList<ChronogramMarker> ReportExportModel::effectiveMarkers() const {
    return includeMarkers_ ? context_.markers : QList<ChronogramMarker>();
}

std::optional<QByteArray> ReportExportModel::compose() const {
    if (services_.composePDF)
        return services_.composePDF(context_.report, metadata_, context_.confoundingFactors,
                                    effectiveMarkers(), context_.origin);
    return ReportPDFComposer::pdfData(context_.report, metadata_, context_.confoundingFactors,
                                      effectiveMarkers(), context_.origin,
                                      ClinicalTheme::Spectral::currentBandColors(services_.preferences));
}

QString ReportExportModel::suggestedFileName() const {
    return ReportPDFComposer::suggestedFileName(metadata_.patientName, metadata_.examDate);
}

const MailAttachmentStore &ReportExportModel::attachments() const { return *services_.attachments; }

void ReportExportModel::setSaving(bool saving) {
    isSaving_ = saving;
    emit changed();
}

void ReportExportModel::savePDF(std::optional<QByteArray> composed) {
    if (closed_ || isBusy()) return;
    if (!composed) {
        setSaving(true);
        composed = compose();
        setSaving(false);
    }
    if (!composed) {
        showSaveError(composeFailureDetail(), suggestedFileName());
        return;
    }
    SaveFileRequest request;
    request.startFolder = services_.preferences.pdfExportFolderURL().toLocalFile();
    request.proposedName = suggestedFileName();
    request.defaultSuffix = QStringLiteral("pdf");
    request.filters = {{localizedText("PDF"), {QStringLiteral("*.pdf")}}};
    isChoosingFile_ = true;
    emit changed();
    QPointer<ReportExportModel> self(this);
    services_.fileChooser.chooseSaveFile(request,
                                         [self, bytes = *composed](const std::optional<QString> &path) {
                                             if (self) self->writePDF(path, bytes);
                                         });
}

void ReportExportModel::writePDF(const std::optional<QString> &path, const QByteArray &bytes) {
    isChoosingFile_ = false;
    emit changed();
    if (closed_ || !path) return;
    // Written beside the target and renamed over it, so a failure never leaves half a file.
    QSaveFile file(*path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || !writeAll(file, bytes) ||
        !file.commit()) {
        const QString error = file.errorString();
        file.cancelWriting();
        showSaveError(error, QFileInfo(*path).fileName());
        return;
    }
    services_.preferences.rememberPDFExportFolder(QUrl::fromLocalFile(*path));
    dismiss();
}

void ReportExportModel::sendReportByEmail() {
    if (closed_ || isBusy()) return;
    setSaving(true);
    const std::optional<QByteArray> bytes = compose();
    setSaving(false);
    const QString fileName = suggestedFileName();
    if (!bytes) {
        showSaveError(composeFailureDetail(), fileName);
        return;
    }
    const QString dateText = mediumDateText(metadata_.examDate);
    const QString name = metadata_.patientName.trimmed();
    const MailAttachmentStore::Written written = attachments().write(fileName, *bytes);
    if (!written.path) {
        showSaveError(written.error, fileName);
        return;
    }
    const MailDraft draft{reportEmailSubject(name, dateText), reportEmailBody(name, dateText), *written.path};
    isHandingOverMail_ = true;
    emit changed();
    QPointer<ReportExportModel> self(this);
    services_.mailComposer.compose(draft,
                                   [self, bytes = *bytes, path = *written.path](MailComposeResult result) {
                                       if (self) self->mailFinished(result, bytes, path);
                                   });
}

void ReportExportModel::mailFinished(MailComposeResult result, const QByteArray &bytes,
                                     const QString &attachmentPath) {
    isHandingOverMail_ = false;
    emit changed();
    if (result == MailComposeResult::handedOver) {
        // The mail client reads the attachment later; it stays until the next start's clean-up.
        if (!closed_) dismiss();
        return;
    }
    // No client will read it: the patient's data does not stay behind.
    attachments().discard(attachmentPath);
    if (closed_) return;
    mailFallbackPDFData_ = bytes;
    showMailUnavailable();
}

void ReportExportModel::showSaveError(const QString &detail, const QString &fileName) {
    saveErrorDetail_ = detail;
    emit changed();
    QPointer<ReportExportModel> self(this);
    services_.alerts.present(Alert{formatKey("Could not save the PDF: %@", fileName),
                                   detail,
                                   {{localizedText("Done"), AlertButtonRole::cancel}}},
                             [self](int) {
                                 if (!self) return;
                                 self->saveErrorDetail_.reset();
                                 emit self->changed();
                             });
}

void ReportExportModel::showMailUnavailable() {
    isMailUnavailableAlertPresented_ = true;
    emit changed();
    QPointer<ReportExportModel> self(this);
    services_.alerts.present(
        Alert{localizedText("Email Unavailable"),
              localizedText("Mail is not configured on this Mac. Save the PDF instead and attach it to your "
                            "message manually."),
              {{localizedText("Done"), AlertButtonRole::cancel}}},
        [self](int) {
            if (!self) return;
            self->isMailUnavailableAlertPresented_ = false;
            emit self->changed();
            if (!self->mailFallbackPDFData_) return;
            // The same bytes as composed for the message: no second composition.
            QByteArray bytes = *std::exchange(self->mailFallbackPDFData_, std::nullopt);
            self->savePDF(std::move(bytes));
        });
}

void ReportExportModel::dismiss() {
    closed_ = true;
    emit changed();
    emit dismissRequested();
}

void ReportExportModel::cancel() {
    if (closed_) return;
    closed_ = true;
    mailFallbackPDFData_.reset();
    emit changed();
}

} // namespace rythmora
