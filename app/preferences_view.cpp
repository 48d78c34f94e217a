/*
 * Builds the four-tab preferences window: every page is built once, kept hidden, and only the
 * selected one sits in pageHolder_. Each control writes straight into PreferencesStore. The
 * store's changed signal writes back into the controls under QSignalBlocker, so showing a value
 * never writes it again. The width is fixed and the height is set by hand, animated between pages.
 * The constructor's order matters: pages first, then connectStore (it uses the controls the pages
 * create), then the first page and its height.
 */
#include "app/preferences_view.h"

#include "app/form_parts.h"
#include "model/artifact_correction_level.h"
#include "model/demographic_profile.h"
#include "platform/file_chooser.h"
#include "platform/file_urls.h"
#include "preferences/preferences_store.h"
#include "ui/elided_label.h"
#include "ui/formatting.h"
#include "ui/symbols.h"
#include "ui/system_colors.h"
#include "ui/text_styles.h"
#include "views/filled_box.h"
#include "views/styled_labels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabBar>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace rythmora {

namespace {

// Shows the minutes as durationValueText does, in every locale.
class DurationStepper final : public QSpinBox {
  public:
    // The range is the store's own, so the stepper can never offer a value the store would refuse.
    explicit DurationStepper(QWidget *parent) : QSpinBox(parent) {
        setRange(PreferencesStore::minDurationMinutes, PreferencesStore::maxDurationMinutes);
        setSingleStep(1);
        setSuffix(QStringLiteral(" min"));
        // A half-typed number ("3" on the way to "30") is not written.
        setKeyboardTracking(false);
        setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }

  protected:
    // QString::number always gives ASCII digits with no group separators, which matches
    // durationValueText in any locale.
    QString textFromValue(int value) const override { return QString::number(value); }
    // Removes the suffix, then trims and reads the digits, e.g. "30 min" becomes "30" and then 30.
    int valueFromText(const QString &text) const override {
        QString digits = text;
        digits.remove(suffix());
        return digits.trimmed().toInt();
    }
};

QPushButton *makeButton(const QString &text, const QString &objectName, QWidget *parent) {
    auto *button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    // A button that is not auto-default does not become the one Return presses when it takes
    // focus.
    button->setAutoDefault(false);
    return button;
}

QComboBox *makePicker(const QString &objectName, QWidget *parent) {
    auto *picker = new QComboBox(parent);
    picker->setObjectName(objectName);
    // The picker widens to its longest entry instead of a fixed width.
    picker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return picker;
}

} // namespace

PreferencesView::PreferencesView(PreferencesStore &store, FileChooser &folderChooser, QWidget *parent)
    : QWidget(parent), store_(store), folderChooser_(folderChooser) {
    setObjectName(QStringLiteral("preferencesView"));
    // The fixed width is the one targetHeight measures the wrapped notes at.
    setFixedWidth(kWidth);

    auto *layout = new QVBoxLayout(this);
    // The height is ours to set (fitToSelectedTab), never the layout's.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    layout->setContentsMargins(0, 6, 0, 0);
    layout->setSpacing(0);

    tabBar_ = new QTabBar(this);
    tabBar_->setObjectName(QStringLiteral("preferencesTabBar"));
    // Non-expanding tabs between two stretches keep the tab bar centred at its natural width.
    tabBar_->setExpanding(false);
    tabBar_->setDrawBase(false);
    tabBar_->setIconSize(QSize(16, 16));
    for (PreferencesTab tab : kAllPreferencesTabs) {
        const int index = tabBar_->addTab(symbolIcon(symbolName(tab)), title(tab));
        // Each tab carries its identifier as data.
        tabBar_->setTabData(index, rawValue(tab));
    }
    auto *tabRow = new QHBoxLayout;
    tabRow->setContentsMargins(0, 0, 0, 0);
    tabRow->addStretch(1);
    tabRow->addWidget(tabBar_);
    tabRow->addStretch(1);
    layout->addLayout(tabRow);
    layout->addWidget(makeDivider(this));

    pageHolder_ = new QVBoxLayout;
    pageHolder_->setContentsMargins(0, 0, 0, 0);
    pageHolder_->setSpacing(0);
    layout->addLayout(pageHolder_, 1);

    // The order must match kAllPreferencesTabs, since a tab index picks its page by position.
    pages_ = {buildGeneralTab(), buildFiltersTab(), buildCustomizationTab(), buildAdvancedTab()};
    // The pages are children of this view, so hidden pages stay alive until the view goes.
    for (QWidget *page : pages_)
        page->hide();

    heightAnimation_ = new QVariantAnimation(this);
    heightAnimation_->setDuration(kTabAnimationMilliseconds);
    heightAnimation_->setEasingCurve(QEasingCurve::InOutQuad);
    connect(heightAnimation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setFixedHeight(value.toInt()); });

    connect(tabBar_, &QTabBar::currentChanged, this, [this](int index) {
        // The tab bar reports -1 when it has no tabs; such indices are ignored.
        if (index >= 0 && index < static_cast<int>(kAllPreferencesTabs.size()))
            setSelectedTab(kAllPreferencesTabs[static_cast<size_t>(index)]);
    });

    // Must follow the build calls: it dereferences the pickers, stepper, wells and switch they
    // create.
    connectStore();

    // Shown at once, without the animation.
    pageHolder_->addWidget(pages_.first());
    pages_.first()->show();
    setWindowTitle(title(selectedTab_));
    // Measured after connectStore, so the filter description already holds its text.
    fitToSelectedTab(false);
}

PreferencesView::~PreferencesView() = default;

QWidget *PreferencesView::makePage(const QString &objectName) {
    auto *page = new QWidget(this);
    page->setObjectName(objectName);
    auto *layout = new QVBoxLayout(page);
    // The build functions below cast the page's layout to a QVBoxLayout, relying on this one.
    layout->setContentsMargins(20, 8, 20, 8);
    layout->setSpacing(14);
    return page;
}

QWidget *PreferencesView::buildGeneralTab() {
    QWidget *page = makePage(QStringLiteral("generalTab"));
    auto *layout = static_cast<QVBoxLayout *>(page->layout());

    // The platform has no place of its own for an application's language, so the language
    // section is left out.

    auto *recording = new FormSection(
        localizedText("Recording"),
        localizedText("These settings are applied by default when launching new recording sessions."), page);
    recording->setObjectName(QStringLiteral("recordingSection"));

    // Created without a parent; the row's layout takes it over in makeLabeledRow.
    auto *folderValue = new QWidget;
    auto *folderLayout = new QHBoxLayout(folderValue);
    folderLayout->setContentsMargins(0, 0, 0, 0);
    folderLayout->setSpacing(8);
    folderLayout->addWidget(new SymbolLabel(QStringLiteral("folder"), textFont(TextStyle::body),
                                            secondaryForeground(), folderValue),
                            0, Qt::AlignVCenter);
    auto *names = new QVBoxLayout;
    names->setContentsMargins(0, 0, 0, 0);
    names->setSpacing(2);
    // Both lines give way before the button does.
    folderName_ = new ElidedLabel(folderValue);
    folderName_->setObjectName(QStringLiteral("recordingFolderName"));
    folderName_->setFont(textFont(TextStyle::body));
    folderName_->setColor(primaryForeground());
    // Middle elision keeps the start and the last folders of a long path visible.
    folderPath_ = new ElidedLabel(Qt::ElideMiddle, folderValue);
    folderPath_->setObjectName(QStringLiteral("recordingFolderPath"));
    folderPath_->setFont(textFont(TextStyle::caption2));
    folderPath_->setColor(secondaryForeground());
    names->addWidget(folderName_);
    names->addWidget(folderPath_);
    folderLayout->addLayout(names, 1);
    auto *choose = makeButton(localizedText("Choose…"), QStringLiteral("chooseFolderButton"), folderValue);
    connect(choose, &QPushButton::clicked, this, &PreferencesView::chooseRecordingFolder);
    folderLayout->addWidget(choose, 0, Qt::AlignVCenter);
    // The path takes the room left by the label, and the button keeps its place at the edge.
    recording->addRow(makeLabeledRow(localizedText("Folder"), folderValue, RowValueWidth::fill));

    // Without a parent until the row's layout takes it over.
    durationStepper_ = new DurationStepper(nullptr);
    durationStepper_->setObjectName(QStringLiteral("defaultDurationStepper"));
    // With keyboard tracking off this fires on steps and on committed edits, not on every
    // keystroke.
    connect(durationStepper_, &QSpinBox::valueChanged, this,
            [this](int minutes) { store_.setRecordingDurationMinutes(minutes); });
    recording->addRow(makeLabeledRow(localizedText("Default Duration"), durationStepper_));
    layout->addWidget(recording);

    auto *restore =
        makeButton(localizedText("Restore Defaults"), QStringLiteral("restoreDefaultsButton"), page);
    // Reset writes only the store; the controls follow through its changed notifications.
    connect(restore, &QPushButton::clicked, this, [this] { store_.resetToDefaults(); });
    layout->addWidget(makeTrailingRow(restore, page));
    // While the height moves between two tabs, the room left over stays below the content.
    layout->addStretch(1);
    return page;
}

QWidget *PreferencesView::buildFiltersTab() {
    QWidget *page = makePage(QStringLiteral("filtersTab"));
    auto *layout = static_cast<QVBoxLayout *>(page->layout());

    auto *filter =
        new FormSection(localizedText("Artifact Filter"),
                        localizedText("Preselected correction level when opening each new Rythmora."), page);
    filter->setObjectName(QStringLiteral("artifactFilterSection"));
    filterPicker_ = makePicker(QStringLiteral("initialFilterPicker"), nullptr);
    // Items are added in the order of kSelectableArtifactCorrectionLevels, which the index handler
    // below depends on.
    for (ArtifactCorrectionLevel level : kSelectableArtifactCorrectionLevels)
        filterPicker_->addItem(displayTitle(level), storedText(level));
    connect(filterPicker_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0 && index < static_cast<int>(kSelectableArtifactCorrectionLevels.size()))
            store_.setDefaultFilterLevel(kSelectableArtifactCorrectionLevels[static_cast<size_t>(index)]);
    });
    auto *filterRows = new QWidget;
    auto *filterLayout = new QVBoxLayout(filterRows);
    filterLayout->setContentsMargins(0, 0, 0, 4);
    filterLayout->setSpacing(2);
    filterLayout->addWidget(makeLabeledRow(localizedText("Initial Filter"), filterPicker_));
    // Empty until showFilterLevel fills it from the store.
    filterDescription_ =
        makeStyledLabel(QString(), textFont(TextStyle::caption), secondaryForeground(), filterRows);
    filterDescription_->setObjectName(QStringLiteral("initialFilterDescription"));
    filterDescription_->setWordWrap(true);
    filterDescription_->setTextFormat(Qt::PlainText);
    filterLayout->addWidget(filterDescription_);
    filter->addRow(filterRows);
    layout->addWidget(filter);

    auto *profile =
        new FormSection(localizedText("Default Demographic Profile"),
                        localizedText("Calibrates reference ranges when opening analyses."), page);
    profile->setObjectName(QStringLiteral("demographicProfileSection"));
    agePicker_ = makePicker(QStringLiteral("ageBracketPicker"), nullptr);
    // Same index-to-list rule as the filter picker, with kAllAgeBrackets.
    for (AgeBracket bracket : kAllAgeBrackets)
        agePicker_->addItem(description(bracket), storedText(bracket));
    connect(agePicker_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0 && index < static_cast<int>(kAllAgeBrackets.size()))
            store_.setDefaultAgeBracket(kAllAgeBrackets[static_cast<size_t>(index)]);
    });
    profile->addRow(makeLabeledRow(localizedText("Age Bracket"), agePicker_));
    sexPicker_ = makePicker(QStringLiteral("biologicalSexPicker"), nullptr);
    // Same index-to-list rule, with kAllBiologicalSexes.
    for (BiologicalSex sex : kAllBiologicalSexes)
        sexPicker_->addItem(displayTitle(sex), storedText(sex));
    connect(sexPicker_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0 && index < static_cast<int>(kAllBiologicalSexes.size()))
            store_.setDefaultBiologicalSex(kAllBiologicalSexes[static_cast<size_t>(index)]);
    });
    profile->addRow(makeLabeledRow(localizedText("Biological Sex"), sexPicker_));
    layout->addWidget(profile);
    // While the height moves between two tabs, the room left over stays below the content.
    layout->addStretch(1);
    return page;
}

QWidget *PreferencesView::buildCustomizationTab() {
    QWidget *page = makePage(QStringLiteral("customizationTab"));
    auto *layout = static_cast<QVBoxLayout *>(page->layout());

    auto *colors = new FormSection(
        localizedText("Spectrum Colors"),
        localizedText(
            "Default colors for spectral density bands (VLF, LF, HF, VHF) used in spectral analysis."),
        page);
    colors->setObjectName(QStringLiteral("spectrumColorsSection"));
    // Getter and setter are member pointers, so one loop builds all four wells from the table.
    struct Well {
        const char *label;
        const char *objectName;
        QColor (PreferencesStore::*get)() const;
        void (PreferencesStore::*set)(const QColor &);
    };
    // This order fixes the indices 0 to 3 (VLF, LF, HF, VHF) that connectStore uses for
    // colorWells_.
    const std::array<Well, 4> wells{{
        {QT_TRANSLATE_NOOP("Rythmora", "VLF (0.00 – 0.04 Hz)"), "vlfColorWell",
         &PreferencesStore::spectralVlfColor, &PreferencesStore::setSpectralVlfColor},
        {QT_TRANSLATE_NOOP("Rythmora", "LF (0.04 – 0.15 Hz)"), "lfColorWell",
         &PreferencesStore::spectralLfColor, &PreferencesStore::setSpectralLfColor},
        {QT_TRANSLATE_NOOP("Rythmora", "HF (0.15 – 0.40 Hz)"), "hfColorWell",
         &PreferencesStore::spectralHfColor, &PreferencesStore::setSpectralHfColor},
        {QT_TRANSLATE_NOOP("Rythmora", "VHF (0.40 – 0.50 Hz)"), "vhfColorWell",
         &PreferencesStore::spectralVhfColor, &PreferencesStore::setSpectralVhfColor},
    }};
    for (size_t i = 0; i < wells.size(); ++i) {
        const Well &well = wells[i];
        auto *colorWell = new ColorWell((store_.*well.get)());
        colorWell->setObjectName(QString::fromLatin1(well.objectName));
        const auto set = well.set;
        // The chosen colour goes only to the store; the well shows it when the store's change
        // reaches setColor in connectStore.
        connect(colorWell, &ColorWell::colorChosen, this, [this, set](const QColor &c) { (store_.*set)(c); });
        colorWells_[i] = colorWell;
        // QT_TRANSLATE_NOOP only marks the labels for translation; the translation happens here.
        colors->addRow(makeLabeledRow(localizedText(well.label), colorWell));
    }
    layout->addWidget(colors);

    auto *reset =
        makeButton(localizedText("Reset Spectrum Colors"), QStringLiteral("resetSpectrumColorsButton"), page);
    connect(reset, &QPushButton::clicked, this, [this] { store_.resetSpectralColorsToDefaults(); });
    layout->addWidget(makeTrailingRow(reset, page));
    // While the height moves between two tabs, the room left over stays below the content.
    layout->addStretch(1);
    return page;
}

QWidget *PreferencesView::buildAdvancedTab() {
    QWidget *page = makePage(QStringLiteral("advancedTab"));
    auto *layout = static_cast<QVBoxLayout *>(page->layout());

    auto *breathing = new FormSection(
        localizedText("Breathing analysis"),
        localizedText(
            "Shows the breathing spectrum as a second panel under the R-R spectrum, and a summary of "
            "the breathing influence on the LF band under the total power. Requires a recording made "
            "with the strap (accelerometer or ECG)."),
        page);
    breathing->setObjectName(QStringLiteral("breathingSection"));
    // Without a parent until the switch row's layout takes it over.
    breathingSwitch_ = new QCheckBox(localizedText("Show breathing information (experimental)"));
    breathingSwitch_->setObjectName(QStringLiteral("breathingSwitch"));
    breathingSwitch_->setFont(textFont(TextStyle::body));
    connect(breathingSwitch_, &QCheckBox::toggled, this,
            [this](bool on) { store_.setShowRespirationAnalysis(on); });
    auto *switchRow = new QWidget;
    auto *switchLayout = new QHBoxLayout(switchRow);
    switchLayout->setContentsMargins(0, 4, 0, 4);
    switchLayout->addWidget(breathingSwitch_);
    breathing->addRow(switchRow);
    layout->addWidget(breathing);

    // Empty header and footer leave only the box, which holds the note as its single row.
    auto *note = new FormSection(QString(), QString(), page);
    note->setObjectName(QStringLiteral("coherenceNoteSection"));
    QLabel *noteText = makeFootnoteLabel(localizedText(
        "The coherence measurement is always computed and saved with each recording. Turning this "
        "on later reveals values that are already there — nothing needs to be re-recorded."));
    noteText->setObjectName(QStringLiteral("coherenceNote"));
    note->addRow(noteText);
    layout->addWidget(note);
    // While the height moves between two tabs, the room left over stays below the content.
    layout->addStretch(1);
    return page;
}

void PreferencesView::connectStore() {
    // A clamped duration or a replaced folder is announced again, so the last one shown is what
    // the store holds.
    connect(&store_, &PreferencesStore::changed, this, [this](PreferenceProperty property) {
        // Every property is listed; those with no control here do nothing.
        switch (property) {
        case PreferenceProperty::recordingDurationMinutes:
            showDuration(store_.recordingDurationMinutes());
            break;
        case PreferenceProperty::recordingFolderURL:
            showFolder(store_.recordingFolderURL());
            break;
        case PreferenceProperty::defaultFilterLevel:
            showFilterLevel(store_.defaultFilterLevel());
            break;
        case PreferenceProperty::defaultAgeBracket: {
            const auto at =
                std::find(kAllAgeBrackets.begin(), kAllAgeBrackets.end(), store_.defaultAgeBracket());
            // The blocker keeps setCurrentIndex from firing currentIndexChanged, which would write
            // the same bracket back to the store.
            const QSignalBlocker block(agePicker_);
            agePicker_->setCurrentIndex(static_cast<int>(at - kAllAgeBrackets.begin()));
            break;
        }
        case PreferenceProperty::defaultBiologicalSex: {
            const auto at = std::find(kAllBiologicalSexes.begin(), kAllBiologicalSexes.end(),
                                      store_.defaultBiologicalSex());
            const QSignalBlocker block(sexPicker_);
            sexPicker_->setCurrentIndex(static_cast<int>(at - kAllBiologicalSexes.begin()));
            break;
        }
        // setColor emits nothing, so the wells need no blocker.
        case PreferenceProperty::spectralVlfColor:
            colorWells_[0]->setColor(store_.spectralVlfColor());
            break;
        case PreferenceProperty::spectralLfColor:
            colorWells_[1]->setColor(store_.spectralLfColor());
            break;
        case PreferenceProperty::spectralHfColor:
            colorWells_[2]->setColor(store_.spectralHfColor());
            break;
        case PreferenceProperty::spectralVhfColor:
            colorWells_[3]->setColor(store_.spectralVhfColor());
            break;
        case PreferenceProperty::showRespirationAnalysis: {
            const QSignalBlocker block(breathingSwitch_);
            breathingSwitch_->setChecked(store_.showRespirationAnalysis());
            break;
        }
        case PreferenceProperty::favoriteStrapName:
        case PreferenceProperty::normativeOverrides:
        case PreferenceProperty::normativeOverrideSeed:
        case PreferenceProperty::chartMetric:
            break;
        }
    });

    // Fills the controls with what the store holds now; the changed connection above only covers
    // later changes.
    showDuration(store_.recordingDurationMinutes());
    showFolder(store_.recordingFolderURL());
    showFilterLevel(store_.defaultFilterLevel());
    {
        const QSignalBlocker blockAge(agePicker_);
        const QSignalBlocker blockSex(sexPicker_);
        const AgeBracket bracket = store_.defaultAgeBracket();
        agePicker_->setCurrentIndex(static_cast<int>(
            std::find(kAllAgeBrackets.begin(), kAllAgeBrackets.end(), bracket) - kAllAgeBrackets.begin()));
        const BiologicalSex sex = store_.defaultBiologicalSex();
        sexPicker_->setCurrentIndex(
            static_cast<int>(std::find(kAllBiologicalSexes.begin(), kAllBiologicalSexes.end(), sex) -
                             kAllBiologicalSexes.begin()));
    }
    const QSignalBlocker blockSwitch(breathingSwitch_);
    breathingSwitch_->setChecked(store_.showRespirationAnalysis());
}

void PreferencesView::showFolder(const QUrl &folder) {
    // The folder row shows the last component on top and the whole path below, e.g.
    // "/home/u/Recordings" gives "Recordings".
    const QString path = shownPath(folder);
    folderName_->setText(folderDisplayName(path));
    folderPath_->setText(path);
    folderPath_->setToolTip(path);
}

void PreferencesView::showDuration(int minutes) {
    // Blocked so that showing a value does not call setRecordingDurationMinutes again.
    const QSignalBlocker block(durationStepper_);
    durationStepper_->setValue(minutes);
}

void PreferencesView::showFilterLevel(ArtifactCorrectionLevel level) {
    // The automatic level is never offered; a store holding it shows as no correction.
    const ArtifactCorrectionLevel shown = sanitizedForUI(level);
    const auto at = std::find(kSelectableArtifactCorrectionLevels.begin(),
                              kSelectableArtifactCorrectionLevels.end(), shown);
    {
        const QSignalBlocker block(filterPicker_);
        // The picker index is the shown level's position in the selectable list.
        filterPicker_->setCurrentIndex(static_cast<int>(at - kSelectableArtifactCorrectionLevels.begin()));
    }
    filterDescription_->setText(detailedDescription(shown));
    // The description may take another number of lines.
    if (selectedTab_ == PreferencesTab::filters) fitToSelectedTab(false);
}

// Called from the tab bar or from outside; either way the bar, page, title and height end up in
// step.
void PreferencesView::setSelectedTab(PreferencesTab tab) {
    const auto index = static_cast<int>(
        std::find(kAllPreferencesTabs.begin(), kAllPreferencesTabs.end(), tab) - kAllPreferencesTabs.begin());
    if (tabBar_->currentIndex() != index) {
        // Blocked so moving the bar does not call back into this method through currentChanged.
        const QSignalBlocker block(tabBar_);
        tabBar_->setCurrentIndex(index);
    }
    // The bar is synced before this return, so a call with the current tab still corrects the bar.
    if (tab == selectedTab_) return;
    QWidget *shown = pages_.at(
        static_cast<int>(std::find(kAllPreferencesTabs.begin(), kAllPreferencesTabs.end(), selectedTab_) -
                         kAllPreferencesTabs.begin()));
    // Only one page is in the holder at a time, so its height alone counts in targetHeight.
    pageHolder_->removeWidget(shown);
    shown->hide();
    selectedTab_ = tab;
    QWidget *next = pages_.at(index);
    pageHolder_->addWidget(next);
    next->show();
    setWindowTitle(title(tab));
    fitToSelectedTab(true);
}

int PreferencesView::targetHeight() const {
    QLayout *outer = layout();
    // Invalidating drops cached sizes, so a page just swapped in or a new description is measured.
    outer->invalidate();
    // Wrapped notes are as tall as the width makes them (their minimum sizes assume a narrower one).
    return outer->hasHeightForWidth() ? outer->totalHeightForWidth(kWidth) : outer->totalSizeHint().height();
}

void PreferencesView::fitToSelectedTab(bool animated) {
    const int target = targetHeight();
    // Any running animation stops first, so two never drive the height at once.
    heightAnimation_->stop();
    // Jumps straight to the target when not animated, not yet shown, or already at that height.
    if (!animated || !isVisible() || height() == target) {
        setFixedHeight(target);
        return;
    }
    // Animates from the current height, e.g. 300 to 420, over kTabAnimationMilliseconds with
    // ease-in-out.
    heightAnimation_->setStartValue(height());
    heightAnimation_->setEndValue(target);
    heightAnimation_->start();
}

void PreferencesView::chooseRecordingFolder() {
    ChooseFolderRequest request;
    request.prompt = localizedText("Choose this folder");
    // The chooser opens at the folder the store holds now.
    request.startFolder = shownPath(store_.recordingFolderURL());
    QPointer<PreferencesView> self(this);
    // The answer may come after this view is gone; the guard then drops it.
    folderChooser_.chooseFolder(request, [self](const std::optional<QString> &path) {
        // A cancelled choice (no value) or an empty path leaves the store unchanged.
        if (!self || !path || path->isEmpty()) return;
        // The labels are not set here; they follow from the store's change notification.
        self->store_.setRecordingFolderURL(QUrl::fromLocalFile(*path));
    });
}

} // namespace rythmora
