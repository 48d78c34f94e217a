/*
 * Builds a side column for editing the session's frequency band cutoffs. From top to bottom it
 * holds a header with Reset, a preset picker, one row per cutoff with a value and a stepper, LF
 * and HF summary cards, the total power and an optional coherence card. User actions go only to
 * the session (resetCutoffs, applyPreset, setCutoffs), and the widgets are updated only when the
 * session's changed signal or a preference change comes back. The constructor builds everything,
 * fills it once, and then connects those signals.
 */
#include "views/band_editor_column.h"

#include "preferences/preferences_store.h"
#include "session/clinical_analysis_session.h"
#include "ui/clinical_theme.h"
#include "ui/formatting.h"
#include "ui/symbols.h"
#include "ui/system_colors.h"
#include "ui/text_styles.h"
#include "views/coherence_card.h"
#include "views/filled_box.h"
#include "views/spectrum_texts.h"
#include "views/styled_labels.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace rythmora {

namespace {

// A filled circle in a band's colour.
class ColourDot final : public QWidget {
  public:
    // The size is fixed at 7×7, so the dot never stretches into an oval.
    explicit ColourDot(QWidget *parent) : QWidget(parent) { setFixedSize(7, 7); }
    void setColour(const QColor &colour) {
        colour_ = colour;
        // update only schedules the repaint; the new colour shows on the next paint event.
        update();
    }

  protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour_);
        // With no pen, the ellipse is filled to the widget's edges and has no outline.
        painter.drawEllipse(QRectF(rect()));
    }

  private:
    QColor colour_;
};

FilledBox *makeRoundedBox(double opacity, double radius, QMargins padding, QWidget *parent) {
    auto *box = new FilledBox(parent);
    // The opacity multiplies the secondary foreground's own alpha: with an opaque palette text
    // colour, 0.04 gives 0.5 × 0.04 = 0.02.
    box->setFill(withOpacity(secondaryForeground(), opacity));
    box->setShape(FilledBox::Shape::roundedRect, radius);
    box->setPadding(padding);
    return box;
}

// These names become the suffix of each row's object names; any other value gives an empty suffix.
const char *rowObjectName(BandCutoffBoundary row) {
    switch (row) {
    case BandCutoffBoundary::vlfLf:
        return "vlfLf";
    case BandCutoffBoundary::lfHf:
        return "lfHf";
    case BandCutoffBoundary::hfVhf:
        return "hfVhf";
    }
    return "";
}

} // namespace

// ---- Stepper ---------------------------------------------------------------------------------

CutoffStepper::CutoffStepper(QWidget *parent) : QWidget(parent) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Two 15×10 arrow buttons are stacked with no margin or spacing.
    up_ = new QToolButton(this);
    up_->setObjectName(QStringLiteral("increment"));
    up_->setArrowType(Qt::UpArrow);
    down_ = new QToolButton(this);
    down_->setObjectName(QStringLiteral("decrement"));
    down_->setArrowType(Qt::DownArrow);
    for (QToolButton *button : {up_, down_}) {
        button->setFixedSize(15, 10);
        button->setAutoRaise(true);
        layout->addWidget(button);
    }
    connect(up_, &QToolButton::clicked, this, [this] { step(StepDirection::increment); });
    connect(down_, &QToolButton::clicked, this, [this] { step(StepDirection::decrement); });
}

void CutoffStepper::setState(double value, const CutoffStepperRange &range) {
    value_ = value;
    range_ = range;
    // Each arrow is enabled only when cutoffStepperTarget finds a next value in its direction; the
    // whole stepper is disabled when the range is empty.
    up_->setEnabled(cutoffStepperTarget(value, range, StepDirection::increment).has_value());
    down_->setEnabled(cutoffStepperTarget(value, range, StepDirection::decrement).has_value());
    setEnabled(!range.isEmpty());
}

void CutoffStepper::step(StepDirection direction) {
    // The stepper doesn't change its own value. It only emits the target, and the new value comes
    // back through setState once the cutoffs have changed.
    if (const std::optional<double> target = cutoffStepperTarget(value_, range_, direction))
        emit stepped(*target);
}

// ---- Column ----------------------------------------------------------------------------------

BandEditorColumn::BandEditorColumn(ClinicalAnalysisSession &session, PreferencesStore &preferences,
                                   QWidget *parent)
    : QWidget(parent), session_(session), preferences_(preferences) {
    setObjectName(QStringLiteral("bandEditorColumn"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    // Header with Reset.
    auto *header = new QHBoxLayout;
    header->addWidget(makeStyledLabel(localizedText("Frequency Bands"),
                                      textFont(TextStyle::subheadline, QFont::DemiBold), primaryForeground(),
                                      this));
    header->addStretch(1);
    reset_ = new QToolButton(this);
    reset_->setObjectName(QStringLiteral("resetCutoffsButton"));
    reset_->setAutoRaise(true);
    reset_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    reset_->setText(localizedText("Reset"));
    reset_->setFont(textFont(TextStyle::caption2));
    reset_->setIcon(symbolIcon(QStringLiteral("arrow.counterclockwise"), accentColor()));
    reset_->setIconSize(QSize(9, 9));
    reset_->setToolTip(localizedText("Reset band cutoffs to standard Task Force 1996 bounds"));
    // Reset only calls the session; the button's enabled state is set in refreshCutoffs.
    connect(reset_, &QToolButton::clicked, this, [this] { session_.resetCutoffs(); });
    header->addWidget(reset_);
    column->addLayout(header);
    column->addWidget(makeDivider(this));

    // Presets.
    presets_ = new QComboBox(this);
    presets_->setObjectName(QStringLiteral("presetPicker"));
    // The items follow kAllFrequencyBandPresets in order, so a combo index is also an index into
    // that array, both here and in refreshCutoffs.
    for (FrequencyBandPreset preset : kAllFrequencyBandPresets)
        presets_->addItem(displayTitle(preset));
    // activated is emitted only for the user's choice, not for setCurrentIndex, so refreshCutoffs
    // selecting an item never calls back into applyPreset.
    connect(presets_, &QComboBox::activated, this, [this](int index) {
        if (index < 0 || index >= static_cast<int>(kAllFrequencyBandPresets.size())) return;
        const FrequencyBandPreset preset = kAllFrequencyBandPresets[static_cast<size_t>(index)];
        // Custom names whatever matches no preset; choosing it changes nothing, and the picker
        // goes back to what the cutoffs match.
        if (preset == FrequencyBandPreset::custom) {
            refreshCutoffs();
            return;
        }
        // The picker is not changed here; it follows the new cutoffs when the session reports the
        // change.
        session_.applyPreset(preset);
    });
    column->addWidget(presets_);

    // Cutoff rows.
    FilledBox *cutoffBox = makeRoundedBox(0.04, 6, QMargins(6, 6, 6, 6), this);
    cutoffBox->setObjectName(QStringLiteral("cutoffBox"));
    auto *rows = new QVBoxLayout(cutoffBox);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(4);
    // values_ and steppers_ are filled in the order of kCutoffStepperRows, and refreshCutoffs
    // relies on that same order.
    for (size_t i = 0; i < kCutoffStepperRows.size(); ++i) {
        const BandCutoffBoundary boundary = kCutoffStepperRows[i];
        auto *row = new QHBoxLayout;
        row->addWidget(makeStyledLabel(cutoffRowLabel(boundary), textFont(TextStyle::caption),
                                       secondaryForeground(), cutoffBox));
        row->addStretch(1);
        // The monospaced face keeps the digits in place as the value changes.
        values_[i] = makeStyledLabel({}, systemFont(11, QFont::DemiBold, FontDesign::monospaced),
                                     primaryForeground(), cutoffBox);
        values_[i]->setObjectName(QStringLiteral("cutoffValue.") + QLatin1String(rowObjectName(boundary)));
        row->addWidget(values_[i]);
        steppers_[i] = new CutoffStepper(cutoffBox);
        steppers_[i]->setObjectName(QStringLiteral("cutoffStepper.") +
                                    QLatin1String(rowObjectName(boundary)));
        connect(steppers_[i], &CutoffStepper::stepped, this, [this, boundary](double value) {
            // Each stepper passes its new value only in the slot of its own boundary and empty for
            // the other two: the lfHf row calls setCutoffs(nullopt, value, nullopt).
            session_.setCutoffs(boundary == BandCutoffBoundary::vlfLf ? std::optional(value) : std::nullopt,
                                boundary == BandCutoffBoundary::lfHf ? std::optional(value) : std::nullopt,
                                boundary == BandCutoffBoundary::hfVhf ? std::optional(value) : std::nullopt);
        });
        row->addWidget(steppers_[i]);
        rows->addLayout(row);
    }
    column->addWidget(cutoffBox);
    column->addWidget(makeDivider(this));

    // LF and HF cards side by side.
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);
    // Index 0 is LF and index 1 is HF, here and in bandCards_, which refreshReport and
    // refreshColours read by those indices.
    const char *names[] = {"LF", "HF"};
    // QT_TRANSLATE_NOOP only marks these strings under the "Rythmora" context; they are passed as
    // they stand to localizedText when the tooltip is set.
    const char *helps[] = {
        QT_TRANSLATE_NOOP("Rythmora", "Low frequency (baroreflex, mixed sympathetic/vagal component)"),
        QT_TRANSLATE_NOOP("Rythmora", "High frequency (respiratory sinus arrhythmia, parasympathetic tone)")};
    for (int i = 0; i < 2; ++i) {
        FilledBox *card = makeRoundedBox(0.05, 6, QMargins(6, 6, 6, 6), this);
        card->setObjectName(QStringLiteral("bandSummaryCard.") + QLatin1String(names[i]));
        card->setToolTip(localizedText(helps[i]));
        card->setMinimumWidth(10);
        auto *stack = new QVBoxLayout(card);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(2);
        auto *line = new QHBoxLayout;
        line->setSpacing(4);
        auto *dot = new ColourDot(card);
        line->addWidget(dot);
        line->addWidget(makeStyledLabel(QString::fromLatin1(names[i]),
                                        textFont(TextStyle::caption, QFont::Bold), primaryForeground(),
                                        card));
        line->addStretch(1);
        QLabel *power =
            makeStyledLabel({}, textFont(TextStyle::caption2, QFont::DemiBold), primaryForeground(), card);
        power->setObjectName(QStringLiteral("bandPower"));
        line->addWidget(power);
        stack->addLayout(line);
        QLabel *range = makeStyledLabel({}, systemFont(9), secondaryForeground(), card);
        range->setObjectName(QStringLiteral("bandRange"));
        stack->addWidget(range);
        grid->addWidget(card, 0, i);
        // The dot kept here is always a ColourDot, which is what makes the cast in refreshColours
        // valid.
        bandCards_[static_cast<size_t>(i)] = {card, dot, power, range};
    }
    // Equal stretch gives the two cards equal shares of any extra width.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    column->addLayout(grid);

    // Total power.
    FilledBox *total = makeRoundedBox(0.05, 6, QMargins(8, 5, 8, 5), this);
    total->setObjectName(QStringLiteral("totalPowerBox"));
    auto *totalRow = new QHBoxLayout(total);
    totalRow->setContentsMargins(0, 0, 0, 0);
    totalRow->addWidget(makeStyledLabel(localizedText("Total power:"), textFont(TextStyle::caption),
                                        primaryForeground(), total));
    totalRow->addStretch(1);
    totalPower_ = makeStyledLabel({}, textFont(TextStyle::caption, QFont::Bold), primaryForeground(), total);
    totalPower_->setObjectName(QStringLiteral("totalPower"));
    totalRow->addWidget(totalPower_);
    column->addWidget(total);

    // An empty layout holds the coherence card's place above the final stretch, so a card created
    // later appears there.
    coherenceSlot_ = new QVBoxLayout;
    coherenceSlot_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(coherenceSlot_);
    column->addStretch(1);

    // Everything is filled once before the signals are connected, so the column starts out
    // matching the current session and preferences.
    refreshCutoffs();
    refreshReport();
    refreshColours();
    setCoherenceShown(preferences_.showRespirationAnalysis());

    connect(&session_, &ClinicalAnalysisSession::changed, this, [this](ClinicalAnalysisSession::Property p) {
        // Each property updates only its own part of the column; other properties are ignored.
        if (p == ClinicalAnalysisSession::Property::bandCutoffs) refreshCutoffs();
        if (p == ClinicalAnalysisSession::Property::report) refreshReport();
    });
    connect(&preferences_, &PreferencesStore::changed, this, [this](PreferenceProperty property) {
        if (property == PreferenceProperty::showRespirationAnalysis)
            setCoherenceShown(preferences_.showRespirationAnalysis());
        if (property == PreferenceProperty::spectralLfColor ||
            property == PreferenceProperty::spectralHfColor)
            refreshColours();
    });
}

void BandEditorColumn::refreshCutoffs() {
    const FrequencyBandCutoffs &cutoffs = session_.bandCutoffs();
    // Reset is disabled while the cutoffs already are the Task Force standard.
    reset_->setEnabled(!cutoffs.isTaskForceStandard());
    const FrequencyBandPreset shown = bandPresetSelection(cutoffs);
    // The item whose preset matches bandPresetSelection is selected; if none matches, the current
    // index stays as it was.
    for (size_t i = 0; i < kAllFrequencyBandPresets.size(); ++i)
        if (kAllFrequencyBandPresets[i] == shown) presets_->setCurrentIndex(static_cast<int>(i));
    for (size_t i = 0; i < kCutoffStepperRows.size(); ++i) {
        const BandCutoffBoundary row = kCutoffStepperRows[i];
        values_[i]->setText(cutoffValueText(cutoffValue(cutoffs, row)));
        // Each stepper gets the row's current value and the range that cutoffStepperRange computes
        // from that row and all the cutoffs.
        steppers_[i]->setState(cutoffValue(cutoffs, row), cutoffStepperRange(row, cutoffs));
    }
}

void BandEditorColumn::refreshReport() {
    const ClinicalAnalysisReport &report = session_.report();
    // The ranges come from the report's cutoffs rather than the session's, so each card's range
    // and power come from the same report.
    const FrequencyBandCutoffs &cutoffs = report.bandCutoffs();
    const FrequencyDomainMetrics &fd = report.frequencyDomain();
    bandCards_[0].power->setText(bandPowerText(fd.lfPower));
    // LF spans the vlfLf to lfHf cutoffs, and HF spans lfHf to hfVhf.
    bandCards_[0].range->setText(bandRangeText(cutoffs.vlfLfCutoff, cutoffs.lfHfCutoff));
    bandCards_[1].power->setText(bandPowerText(fd.hfPower));
    bandCards_[1].range->setText(bandRangeText(cutoffs.lfHfCutoff, cutoffs.hfVhfCutoff));
    totalPower_->setText(totalPowerText(fd.totalPower));
}

void BandEditorColumn::refreshColours() {
    const ClinicalTheme::Spectral::BandColors colours =
        ClinicalTheme::Spectral::currentBandColors(preferences_);
    static_cast<ColourDot *>(bandCards_[0].dot)->setColour(colours.lf);
    static_cast<ColourDot *>(bandCards_[1].dot)->setColour(colours.hf);
}

void BandEditorColumn::setCoherenceShown(bool shown) {
    // A card exists exactly while it is shown, so asking for the current state does nothing.
    if (shown == (coherenceCard_ != nullptr)) return;
    if (shown) {
        coherenceCard_ = new CoherenceCard(session_, this);
        coherenceSlot_->addWidget(coherenceCard_);
    } else {
        // Deleting the card also takes it out of the slot layout.
        delete coherenceCard_;
        coherenceCard_ = nullptr;
    }
}

} // namespace rythmora
