// The export sheet: the report page as a scaled, editable preview (name, exam date and comment
// typed on the page itself), the markers option, and the actions that save the PDF or hand it to
// the mail client. Window-modal over the window that opens it; all it does is the model's.
#pragma once

#include "report/report_export_model.h"
#include "report/report_page.h"
#include "ui/clinical_theme.h"

#include <QDialog>
#include <QPixmap>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace rythmora {

// The whole page fits the region at one scale for both directions, centred in it.
struct ReportPreviewPlacement {
    double scale = 0;
    QPointF origin; // where the page's top-left corner lands

    QRectF map(const QRectF &pageRect) const;
};
ReportPreviewPlacement reportPreviewPlacement(QSizeF region);

// Paints the page in edit mode at the placement's scale and lays the editors over their places.
class ReportPagePreview final : public QWidget {
    Q_OBJECT

  public:
    using BandColorsSource = std::function<ClinicalTheme::Spectral::BandColors()>;

    ReportPagePreview(ReportExportModel &model, BandColorsSource bandColors, QWidget *parent = nullptr);

    QLineEdit *patientNameField() const { return name_; }
    QDateEdit *examDateField() const { return date_; }
    QPlainTextEdit *commentEditor() const { return comment_; }
    ReportPreviewPlacement placement() const { return reportPreviewPlacement(size()); }
    // The page as painted now.
    const ReportPageLayout &pageLayout();

  protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

  private:
    void syncFromModel();
    void placeEditors();

    ReportExportModel &model_;
    BandColorsSource bandColors_;
    QLineEdit *name_ = nullptr;
    QDateEdit *date_ = nullptr;
    QPlainTextEdit *comment_ = nullptr;
    // Rebuilt when the markers shown or the band colours change; the entries are the editors'.
    std::optional<ReportPageLayout> layout_;
    bool layoutMarkers_ = false;
    ClinicalTheme::Spectral::BandColors layoutColors_;
    // The page as painted at the widget's size: a day-long chronogram takes tens of milliseconds
    // to draw, too long to repeat for every keystroke in an editor over the page.
    QPixmap painted_;
};

class ReportExportSheet final : public QDialog {
    Q_OBJECT

  public:
    static constexpr const char *kObjectName = "reportExportSheet";
    static constexpr const char *kPreviewName = "reportPreview";
    static constexpr const char *kPatientNameName = "patientNameField";
    static constexpr const char *kExamDateName = "examDateField";
    static constexpr const char *kCommentName = "commentEditor";
    static constexpr const char *kIncludeMarkersName = "includeMarkersCheckBox";
    static constexpr const char *kCancelName = "cancelButton";
    static constexpr const char *kSaveName = "savePDFButton";
    static constexpr const char *kEmailName = "sendEmailButton";
    static constexpr const char *kProgressName = "savingIndicator";

    ReportExportSheet(ReportExportContext context, PreferencesStore &preferences, FileChooser &fileChooser,
                      MailComposer &mailComposer, AlertPresenter &alerts, QWidget *parent = nullptr);
    ReportExportSheet(ReportExportContext context, ReportExportServices services, QWidget *parent = nullptr);

    ReportExportModel &model() { return *model_; }
    ReportPagePreview *preview() const { return preview_; }

  public slots:
    // Escape, "Cancel" and the window's close button: nothing is written.
    void reject() override;

  private:
    void syncFromModel();

    ReportExportModel *model_ = nullptr;
    ReportPagePreview *preview_ = nullptr;
    QCheckBox *includeMarkers_ = nullptr;
    QPushButton *cancel_ = nullptr;
    QPushButton *save_ = nullptr;
    QPushButton *email_ = nullptr;
    QProgressBar *progress_ = nullptr;
};

// The way the main window opens the sheet for an export request: window-modal over `window`,
// returning at once. The sheet deletes itself once closed, by whichever way, and then runs
// `closed`. The services must outlive the sheet; the save panel belongs to the sheet, also when
// an alert's answer asks for it.
ReportExportSheet *openReportExportSheet(QWidget *window, ReportExportContext context,
                                         ReportExportServices services, std::function<void()> closed = {});

} // namespace rythmora
