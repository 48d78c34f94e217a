// The control column of the spectrum tab: band-cutoff presets, one stepper per cutoff, Reset to the
// standard bands, the LF and HF band powers and the total power, and the coherence card while the
// breathing analysis is shown. It holds no state: every change of the session or of the
// preferences rebuilds what it shows, and every action is one session operation.
#pragma once

#include "model/frequency_band_cutoffs.h"
#include "views/band_editor_model.h"

#include <QWidget>

#include <array>

class QComboBox;
class QLabel;
class QToolButton;
class QVBoxLayout;

namespace rythmora {

class ClinicalAnalysisSession;
class CoherenceCard;
class FilledBox;
class PreferencesStore;

// Two arrow buttons that move a value one step within a range; disabled, both of them, when the
// range is empty.
class CutoffStepper : public QWidget {
    Q_OBJECT

  public:
    explicit CutoffStepper(QWidget *parent = nullptr);
    void setState(double value, const CutoffStepperRange &range);
    double value() const { return value_; }
    const CutoffStepperRange &range() const { return range_; }
    QToolButton *incrementButton() const { return up_; }
    QToolButton *decrementButton() const { return down_; }

  signals:
    void stepped(double newValue);

  private:
    void step(StepDirection direction);

    double value_ = 0;
    CutoffStepperRange range_;
    QToolButton *up_;
    QToolButton *down_;
};

// One band's power card (LF or HF).
struct BandSummaryCardWidgets {
    QWidget *card = nullptr;
    QWidget *dot = nullptr;
    QLabel *power = nullptr;
    QLabel *range = nullptr;
};

class BandEditorColumn : public QWidget {
    Q_OBJECT

  public:
    BandEditorColumn(ClinicalAnalysisSession &session, PreferencesStore &preferences,
                     QWidget *parent = nullptr);

  private:
    void refreshCutoffs();
    void refreshReport();
    void refreshColours();
    void setCoherenceShown(bool shown);

    ClinicalAnalysisSession &session_;
    PreferencesStore &preferences_;
    QToolButton *reset_;
    QComboBox *presets_;
    std::array<QLabel *, 3> values_{};
    std::array<CutoffStepper *, 3> steppers_{};
    std::array<BandSummaryCardWidgets, 2> bandCards_{};
    QLabel *totalPower_;
    QVBoxLayout *coherenceSlot_;
    CoherenceCard *coherenceCard_ = nullptr;
};

} // namespace rythmora
