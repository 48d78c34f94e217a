#include "report/report_export_model.h"

#include "platform/atomic_file.h"
#include "preferences/preferences_store.h"
#include "report/report_pdf_composer.h"
#include "report/report_texts.h"
#include "ui/clinical_theme.h"
#include "ui/formatting.h"

#include <QFileInfo>
#include <QPointer>
#include <QThread>
#include <QUrl>

#include <utility>

namespace rythmora {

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

QString ReportExportModel::composeFailureDetail() { return ReportPDFComposer::pdfDataFailureText(); }

void ReportExportModel::compose(std::function<void(std::optional<QByteArray>)> then) {
    // Everything the page is painted from is copied now, on this thread: the worker reads no
    // object that the sheet may change or destroy meanwhile.
    std::function<std::optional<QByteArray>()> job;
    if (services_.composePDF) {
        job = [compose = services_.composePDF, report = context_.report, metadata = metadata_,
               factors = context_.confoundingFactors, markers = effectiveMarkers(),
               origin = context_.origin] { return compose(report, metadata, factors, markers, origin); };
    } else {
        job = [report = context_.report, metadata = metadata_, factors = context_.confoundingFactors,
               markers = effectiveMarkers(), origin = context_.origin,
               colors = ClinicalTheme::Spectral::currentBandColors(services_.preferences)] {
            return ReportPDFComposer::pdfData(report, metadata, factors, markers, origin, colors);
        };
    }
    setSaving(true);
    auto result = std::make_shared<std::optional<QByteArray>>();
    // A day-long chronogram takes a while to draw: off the UI thread, so the window stays
    // responsive and the progress indicator shows. A sheet cancelled or closed meanwhile takes
    // its connection with it, and the result is dropped.
    QThread *worker = QThread::create([job = std::move(job), result] { *result = job(); });
    connect(worker, &QThread::finished, this, [this, result, then = std::move(then)] {
        setSaving(false);
        if (closed_) return;
        then(std::move(*result));
    });
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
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
        compose([this](std::optional<QByteArray> bytes) {
            if (!bytes) {
                showSaveError(composeFailureDetail(), suggestedFileName());
                return;
            }
            offerSavePanel(std::move(*bytes));
        });
        return;
    }
    offerSavePanel(std::move(*composed));
}

void ReportExportModel::offerSavePanel(QByteArray composed) {
    SaveFileRequest request;
    request.startFolder = services_.preferences.pdfExportFolderURL().toLocalFile();
    request.proposedName = suggestedFileName();
    request.defaultSuffix = QStringLiteral("pdf");
    request.filters = {{localizedText("PDF"), {QStringLiteral("*.pdf")}}};
    request.owner = panelOwner_;
    isChoosingFile_ = true;
    emit changed();
    QPointer<ReportExportModel> self(this);
    services_.fileChooser.chooseSaveFile(
        request, [self, bytes = std::move(composed)](const std::optional<QString> &path) {
            if (self) self->writePDF(path, bytes);
        });
}

void ReportExportModel::writePDF(const std::optional<QString> &path, const QByteArray &bytes) {
    isChoosingFile_ = false;
    emit changed();
    if (closed_ || !path) return;
    // Written beside the target and renamed over it, so a failure never leaves half a file.
    if (const auto error = writeFileAtomically(*path, bytes)) {
        showSaveError(*error, QFileInfo(*path).fileName());
        return;
    }
    services_.preferences.rememberPDFExportFolder(QUrl::fromLocalFile(*path));
    dismiss();
}

void ReportExportModel::sendReportByEmail() {
    if (closed_ || isBusy()) return;
    compose([this](std::optional<QByteArray> bytes) { handOverMail(bytes); });
}

void ReportExportModel::handOverMail(const std::optional<QByteArray> &bytes) {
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
              localizedText("No mail tool could take the message on this computer. Save the PDF instead and "
                            "attach it to your message manually."),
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
