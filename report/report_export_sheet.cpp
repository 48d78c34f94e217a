/*
 * Builds the export dialog. A preview widget paints the report page scaled to fit and lays a name
 * field, a date field and a comment editor over the page's own places for them. Below it, a bar
 * holds Cancel, the markers option, a busy indicator, Save as PDF and Send by Email. Every edit
 * and button goes to the shared ReportExportModel, and its changed signal comes back through both
 * syncFromModel methods, which copy only differing values and enable or disable controls from the
 * model's saving and busy state. The preview caches the page layout and a painted pixmap,
 * rebuilding the layout when the markers option or band colours change and repainting the pixmap
 * when the layout or the widget's size changes.
 */
#include "report/report_export_sheet.h"

#include "report/report_style.h"
#include "ui/formatting.h"
#include "ui/text_styles.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace rythmora {

namespace {

// Margins in pixels around the preview region and inside the action bar; the check box leading is
// extra space between Cancel and the markers option.
constexpr double kPreviewInset = 16;
constexpr double kActionBarPadding = 12;
constexpr double kCheckBoxLeading = 12;
constexpr double kCommentInset = 6; // the placeholder's inset, and so the text's

// A page font at the preview's scale: pixel sizes on the page become fractional point sizes on
// screen so the text is as large, relative to the page, as in the PDF.
QFont scaledFont(QFont pageFont, double scale, const QWidget *widget) {
    // The page's pixel size times the preview scale, at least one pixel: a 20 px page font at
    // scale 0.5 is 10 px on screen.
    const double pixels = std::max(1.0, pageFont.pixelSize() * scale);
    // Pixels to points at the widget's logical DPI, with the DPI floored at 1 against a division
    // by zero: 10 px at 96 DPI gives 7.5 pt.
    pageFont.setPointSizeF(pixels * 72.0 / std::max(1, widget->logicalDpiY()));
    return pageFont;
}

// Editors on the page: no frame, no background of their own, the page's colours.
void makeTransparent(QWidget *widget, const QColor &text, const QColor &placeholder) {
    QPalette palette = widget->palette();
    // All three colour groups are set, so the editors keep the page's colours while the window is
    // inactive and while the preview is disabled during a save.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, Qt::transparent);
        palette.setColor(group, QPalette::Window, Qt::transparent);
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::PlaceholderText, placeholder);
    }
    widget->setPalette(palette);
    widget->setAutoFillBackground(false);
}

// The locale's numeric date, always with a four-digit year.
QString dateFieldFormat() {
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    // A two-digit year pattern is widened in place, so "M/d/yy" becomes "M/d/yyyy"; a format that
    // already has "yyyy" is left as it is.
    if (!format.contains(QLatin1String("yyyy"))) format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

} // namespace

// Page coordinates to widget coordinates, scaling first and then offsetting: at scale 0.5 and
// origin (10, 0), a page rect at (100, 200) of 50×20 maps to (60, 100) of 25×10.
QRectF ReportPreviewPlacement::map(const QRectF &pageRect) const {
    return {origin + pageRect.topLeft() * scale, pageRect.size() * scale};
}

// The scale is the smaller of the two ratios, so the whole page fits, and the spare room in the
// other direction is split evenly. A region one page wide and two pages tall gives scale 1 and
// origin (0, half a page height).
ReportPreviewPlacement reportPreviewPlacement(QSizeF region) {
    const double w = std::max(0.0, region.width());
    const double h = std::max(0.0, region.height());
    const double scale = std::min(w / kReportPageWidth, h / kReportPageHeight);
    // An empty region, or a ratio that is NaN or infinite, yields scale 0 centred in the region,
    // which paintEvent and placeEditors treat as nothing to show.
    if (!(scale > 0) || !std::isfinite(scale)) return {0, QPointF(w / 2, h / 2)};
    return {scale, QPointF((w - kReportPageWidth * scale) / 2, (h - kReportPageHeight * scale) / 2)};
}

// ---- Preview ----

ReportPagePreview::ReportPagePreview(ReportExportModel &model, BandColorsSource bandColors, QWidget *parent)
    : QWidget(parent), model_(model), bandColors_(std::move(bandColors)) {
    // Object names come from the sheet's public constants, so the preview and its editors can be
    // looked up by those names.
    setObjectName(QString::fromLatin1(ReportExportSheet::kPreviewName));
    setMinimumSize(120, 170);

    name_ = new QLineEdit(this);
    name_->setObjectName(QString::fromLatin1(ReportExportSheet::kPatientNameName));
    name_->setFrame(false);
    name_->setTextMargins(0, 0, 0, 0);
    // An empty name shows a dash in the rule grey instead of a blank field.
    name_->setPlaceholderText(QStringLiteral("—"));
    name_->setAccessibleName(localizedText("Patient Name"));
    makeTransparent(name_, Qt::black, reportRuleGrey());

    date_ = new QDateEdit(this);
    date_->setObjectName(QString::fromLatin1(ReportExportSheet::kExamDateName));
    date_->setFrame(false);
    // Without a popup or spin buttons, the field shows only the date text over the page.
    date_->setCalendarPopup(false);
    date_->setButtonSymbols(QAbstractSpinBox::NoButtons);
    // The locale's short format, always with a four-digit year.
    date_->setDisplayFormat(dateFieldFormat());
    date_->setAccessibleName(localizedText("Exam Date"));
    makeTransparent(date_, reportSecondaryGrey(), reportRuleGrey());

    comment_ = new QPlainTextEdit(this);
    comment_->setObjectName(QString::fromLatin1(ReportExportSheet::kCommentName));
    comment_->setFrameShape(QFrame::NoFrame);
    comment_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    comment_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Tab leaves the comment instead of inserting a tab character, so focus can move on through
    // the sheet.
    comment_->setTabChangesFocus(true);
    comment_->setPlaceholderText(localizedText("Clinical observations…"));
    comment_->setAccessibleName(localizedText("Clinical Comment"));
    makeTransparent(comment_, Qt::black, reportRuleGrey());
    // A QPlainTextEdit draws its text in its viewport, which would otherwise fill its own
    // background over the page.
    makeTransparent(comment_->viewport(), Qt::black, reportRuleGrey());

    // Stored as typed: the page and the file name trim for themselves.
    connect(name_, &QLineEdit::textChanged, this,
            [this](const QString &text) { model_.setPatientName(text); });
    connect(date_, &QDateEdit::dateChanged, this, [this](QDate date) {
        // An invalid date typed part-way is not passed to the model.
        if (!date.isValid()) return;
        // Only the day is edited; the time of the day stays.
        QDateTime moment = model_.metadata().examDate.toLocalTime();
        moment.setDate(date);
        model_.setExamDate(moment);
    });
    // Each change copies the whole plain text into the model.
    connect(comment_, &QPlainTextEdit::textChanged, this,
            [this] { model_.setComment(comment_->toPlainText()); });
    // Model changes refresh the editors; the direct call fills them with the model's values at
    // construction.
    connect(&model_, &ReportExportModel::changed, this, &ReportPagePreview::syncFromModel);
    syncFromModel();
}

// Band colours come from the source on every call, or from the defaults when there is none. The
// layout is rebuilt only when none exists yet, the markers option differs, or the colours differ.
// Edits to the name, date or comment alone leave it as it is.
const ReportPageLayout &ReportPagePreview::pageLayout() {
    const auto colors = bandColors_ ? bandColors_() : ClinicalTheme::Spectral::defaultBandColors();
    if (!layout_ || layoutMarkers_ != model_.includeMarkers() || layoutColors_ != colors) {
        const ReportExportContext &c = model_.context();
        // The page is laid out in edit mode, with the markers the model currently takes as
        // effective.
        layout_ = layoutReportPage(ReportPDFPageView{c.report, ReportPDFPageMode::edit, model_.metadata(),
                                                     c.confoundingFactors, model_.effectiveMarkers(),
                                                     c.origin, colors});
        layoutMarkers_ = model_.includeMarkers();
        layoutColors_ = colors;
        // A null pixmap makes the next paintEvent draw the page again from the new layout.
        painted_ = QPixmap();
    }
    return *layout_;
}

void ReportPagePreview::syncFromModel() {
    const ReportExportMetadata &m = model_.metadata();
    // Only a value that differs is set, so the caret of the editor being typed in stays put.
    if (name_->text() != m.patientName) name_->setText(m.patientName);
    const QDate day = m.examDate.toLocalTime().date();
    if (date_->date() != day) date_->setDate(day);
    if (comment_->toPlainText() != m.comment) comment_->setPlainText(m.comment);
    // While a save runs, the preview and the editors on it take no input.
    setEnabled(!model_.isSaving());
    // An update is scheduled only when a layout exists and the markers option has changed since it
    // was built; the paint that follows rebuilds it through pageLayout.
    if (layout_ && layoutMarkers_ != model_.includeMarkers()) update();
}

// Runs on every resize: fonts and the comment's margin follow the current scale, and each editor
// is placed over its page rect. An editor whose field is absent from the layout, or any editor at
// scale 0, is hidden.
void ReportPagePreview::placeEditors() {
    const ReportPageLayout &layout = pageLayout();
    const ReportPreviewPlacement p = placement();
    const auto place = [&](QWidget *editor, const std::optional<QRectF> &pageRect) {
        editor->setVisible(pageRect.has_value() && p.scale > 0);
        // The mapped rect is rounded outward to whole pixels.
        if (pageRect) editor->setGeometry(p.map(*pageRect).toAlignedRect());
    };
    name_->setFont(scaledFont(reportFont(textFont(TextStyle::title, QFont::Bold)), p.scale, this));
    date_->setFont(scaledFont(reportFont(textFont(TextStyle::subheadline)), p.scale, this));
    comment_->setFont(scaledFont(reportFont(textFont(TextStyle::callout)), p.scale, this));
    // The inset scales with the page, so at scale 0.5 the comment's 6-unit margin becomes 3 px.
    comment_->document()->setDocumentMargin(kCommentInset * p.scale);
    place(name_, layout.patientNameField);
    place(date_, layout.examDateField);
    place(comment_, layout.commentEditor);
}

void ReportPagePreview::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    placeEditors();
}

void ReportPagePreview::paintEvent(QPaintEvent *) {
    const ReportPreviewPlacement p = placement();
    // A zero scale paints nothing, leaving the widget empty.
    if (!(p.scale > 0)) return;
    const ReportPageLayout &layout = pageLayout();
    const qreal ratio = devicePixelRatioF();
    // The pixmap is kept in device pixels: a 300×400 widget at ratio 2 gets a 600×800 pixmap. It
    // is redrawn only when cleared or when the size changes; other repaints, such as those caused
    // by typing in an editor, just copy it.
    if (painted_.isNull() || painted_.size() != size() * ratio) {
        painted_ = QPixmap(size() * ratio);
        painted_.setDevicePixelRatio(ratio);
        painted_.fill(Qt::transparent);
        QPainter page(&painted_);
        // After the translation and scaling, paintReportPage draws in page coordinates.
        page.translate(p.origin);
        page.scale(p.scale, p.scale);
        paintReportPage(page, layout);
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, painted_);
}

// ---- Sheet ----

ReportExportSheet::ReportExportSheet(ReportExportContext context, PreferencesStore &preferences,
                                     FileChooser &fileChooser, MailComposer &mailComposer,
                                     AlertPresenter &alerts, QWidget *parent)
    : ReportExportSheet(std::move(context),
                        ReportExportServices{preferences, fileChooser, mailComposer, alerts}, parent) {}

// Builds the model, the preview and the action bar, then connects the buttons to the model and the
// model back to the controls.
ReportExportSheet::ReportExportSheet(ReportExportContext context, ReportExportServices services,
                                     QWidget *parent)
    : QDialog(parent) {
    setObjectName(QString::fromLatin1(kObjectName));
    setWindowTitle(localizedText("Export Report"));
    // Window-modal: only the window that opens the sheet is blocked.
    setWindowModality(Qt::WindowModal);
    setMinimumSize(580, 720);
    resize(620, 760);

    // The reference is taken before services is moved into the model. The preview's colour source
    // captures it and reads the current band colours each time the layout is checked.
    PreferencesStore &preferences = services.preferences;
    model_ =
        new ReportExportModel(std::move(context), std::move(services), QDateTime::currentDateTime(), this);
    // The sheet becomes the owner of the panels the model opens.
    model_->setPanelOwner(this);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *previewRegion = new QVBoxLayout;
    previewRegion->setContentsMargins(kPreviewInset, kPreviewInset, kPreviewInset, kPreviewInset);
    preview_ = new ReportPagePreview(
        *model_, [&preferences] { return ClinicalTheme::Spectral::currentBandColors(preferences); }, this);
    previewRegion->addWidget(preview_);
    // Stretch 1 gives the preview all the extra height, leaving the divider and the bar at their
    // natural sizes.
    column->addLayout(previewRegion, 1);

    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    column->addWidget(divider);

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(kActionBarPadding, kActionBarPadding, kActionBarPadding, kActionBarPadding);
    // A nested layout takes its parent's spacing, none here: the buttons get the style's own.
    const int spacing = style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, this);
    // A style with no such metric returns a negative value, and then 8 px is used.
    bar->setSpacing(spacing >= 0 ? spacing : 8);
    cancel_ = new QPushButton(localizedText("Cancel"), this);
    cancel_->setObjectName(QString::fromLatin1(kCancelName));
    // Cancel and Email never become the default on focus, so Return always triggers Save.
    cancel_->setAutoDefault(false);
    bar->addWidget(cancel_);
    bar->addSpacing(kCheckBoxLeading);
    includeMarkers_ = new QCheckBox(localizedText("Include markers in report"), this);
    includeMarkers_->setObjectName(QString::fromLatin1(kIncludeMarkersName));
    bar->addWidget(includeMarkers_);
    bar->addStretch(1);
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QString::fromLatin1(kProgressName));
    progress_->setRange(0, 0); // indeterminate
    progress_->setTextVisible(false);
    // A small fixed-size indicator, shown only while saving, so the bar keeps its layout.
    progress_->setFixedSize(40, 10);
    bar->addWidget(progress_);
    save_ = new QPushButton(localizedText("Save as PDF…"), this);
    save_->setObjectName(QString::fromLatin1(kSaveName));
    save_->setDefault(true); // Return
    bar->addWidget(save_);
    email_ = new QPushButton(localizedText("Send by Email"), this);
    email_->setObjectName(QString::fromLatin1(kEmailName));
    email_->setAutoDefault(false);
    bar->addWidget(email_);
    column->addLayout(bar);

    connect(cancel_, &QPushButton::clicked, this, &ReportExportSheet::reject);
    connect(includeMarkers_, &QCheckBox::toggled, model_, &ReportExportModel::setIncludeMarkers);
    connect(save_, &QPushButton::clicked, model_, [this] { model_->savePDF(); });
    connect(email_, &QPushButton::clicked, model_, &ReportExportModel::sendReportByEmail);
    connect(model_, &ReportExportModel::changed, this, &ReportExportSheet::syncFromModel);
    // The model's dismiss request closes the sheet as accepted.
    connect(model_, &ReportExportModel::dismissRequested, this, &ReportExportSheet::accept);
    // The controls start from the model's initial state.
    syncFromModel();
}

void ReportExportSheet::syncFromModel() {
    const bool busy = model_->isBusy();
    // The check box mirrors the model and is enabled only when the model allows choosing markers.
    includeMarkers_->setChecked(model_->includeMarkers());
    includeMarkers_->setEnabled(model_->canChooseMarkers());
    progress_->setVisible(model_->isSaving());
    // Both actions are off while the model is busy; the indicator shows only while it is saving.
    save_->setEnabled(!busy);
    email_->setEnabled(!busy);
}

void ReportExportSheet::reject() {
    // The model is cancelled before the dialog closes, for every path that ends in reject.
    model_->cancel();
    QDialog::reject();
}

ReportExportSheet *openReportExportSheet(QWidget *window, ReportExportContext context,
                                         ReportExportServices services, std::function<void()> closed) {
    auto *sheet = new ReportExportSheet(std::move(context), std::move(services), window);
    // The sheet deletes itself once closed, so the returned pointer is valid only until then.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    if (closed)
        QObject::connect(sheet, &QDialog::finished, sheet, [closed = std::move(closed)] { closed(); });
    // open() shows the sheet window-modally and returns at once.
    sheet->open();
    return sheet;
}

} // namespace rythmora
