/*
 * Toolbar cluster for recording, switching between three forms chosen by recordingControlsForm
 * from whether recording is running and whether an analysis session is open. In recording form it
 * shows a red time indicator and a stop button; in record form it shows a new-acquisition button;
 * in idle form it shows a start split button whose menu offers duration choices. The add-marker
 * button is in every form. refresh runs on each relevant view-model change and stores the form in
 * form_, which addMarker then reads to pick its action. The start menu is rebuilt only when the
 * default duration differs from the one it was built with.
 */
#include "app/recording_controls.h"

#include "preferences/preferences_store.h"
#include "ui/formatting.h"
#include "ui/symbols.h"
#include "ui/system_colors.h"
#include "ui/text_styles.h"
#include "views/filled_box.h"
#include "views/styled_labels.h"
#include "workspace/heart_rate_view_model.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QToolButton>

namespace rythmora {

namespace {

const QString kAddMarkerSymbol = QStringLiteral("pencil.tip.crop.circle.badge.plus");

// The red dot in front of the running time.
class RecordingDot final : public QWidget {
  public:
    // Fixed 8×8 size, so drawEllipse over rect() gives a circle.
    explicit RecordingDot(QWidget *parent) : QWidget(parent) { setFixedSize(8, 8); }

  protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(systemColor(SystemColor::red));
        painter.drawEllipse(QRectF(rect()));
    }
};

// The title serves as both the button's text and its accessible name; with ToolButtonIconOnly only
// the icon is drawn.
QToolButton *makeButton(const char *objectName, const QString &title, const QString &symbol,
                        QWidget *parent) {
    auto *button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setIconSize(QSize(20, 20));
    button->setText(title);
    button->setAccessibleName(title);
    button->setIcon(symbolIcon(symbol));
    return button;
}

} // namespace

RecordingToolbarAction::RecordingToolbarAction(HeartRateViewModel &viewModel, QWidget *parent)
    : QWidget(parent), viewModel_(viewModel) {
    setObjectName(QString::fromLatin1(kObjectName));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);

    const QColor red = systemColor(SystemColor::red);
    timeIndicator_ = new FilledBox(this);
    timeIndicator_->setObjectName(QString::fromLatin1(kTimeIndicatorName));
    // Ten percent opacity of the same red gives a tinted background behind red text.
    timeIndicator_->setFill(withOpacity(red, 0.1));
    timeIndicator_->setShape(FilledBox::Shape::roundedRect, 6);
    timeIndicator_->setPadding(QMargins(6, 3, 6, 3));
    auto *time = new QHBoxLayout(timeIndicator_);
    time->setContentsMargins(0, 0, 0, 0); // the box's padding is all there is
    time->setSpacing(5);
    time->addWidget(new RecordingDot(timeIndicator_), 0, Qt::AlignVCenter);
    infinity_ =
        new SymbolLabel(QStringLiteral("infinity"), textFont(TextStyle::caption2), red, timeIndicator_);
    infinity_->setObjectName(QString::fromLatin1(kInfinityName));
    time->addWidget(infinity_, 0, Qt::AlignVCenter);
    timeText_ = makeStyledLabel(
        QString(),
        systemFont(textStyleMetrics(TextStyle::body).pixelSize, QFont::DemiBold, FontDesign::monospaced), red,
        timeIndicator_);
    timeText_->setObjectName(QString::fromLatin1(kTimeTextName));
    timeText_->setTextFormat(Qt::PlainText);
    time->addWidget(timeText_, 0, Qt::AlignVCenter);
    row->addWidget(timeIndicator_, 0, Qt::AlignVCenter);

    addMarker_ = makeButton(kAddMarkerName, localizedText("Add Marker"), kAddMarkerSymbol, this);
    connect(addMarker_, &QToolButton::clicked, this, &RecordingToolbarAction::addMarker);
    row->addWidget(addMarker_, 0, Qt::AlignVCenter);

    stop_ = makeButton(kStopName, localizedText("Stop and Save"), QStringLiteral("stop.circle.fill"), this);
    // Destructive: it ends the recording.
    stop_->setIcon(symbolIcon(QStringLiteral("stop.circle.fill"), red));
    stop_->setToolTip(localizedText("Stop and Save"));
    connect(stop_, &QToolButton::clicked, this, [this] { viewModel_.recordingCoordinator().stopEarly(); });
    row->addWidget(stop_, 0, Qt::AlignVCenter);

    newAcquisition_ = makeButton(kNewAcquisitionName, localizedText("New Acquisition"),
                                 QStringLiteral("arrow.counterclockwise"), this);
    newAcquisition_->setToolTip(localizedText("New Acquisition"));
    connect(newAcquisition_, &QToolButton::clicked, this, [this] { viewModel_.startNewAcquisition(); });
    row->addWidget(newAcquisition_, 0, Qt::AlignVCenter);

    start_ = makeButton(kStartName, localizedText("Start Recording"), QStringLiteral("record.circle"), this);
    // MenuButtonPopup splits the button: clicking the main part starts with std::nullopt as the
    // duration, and the arrow opens startMenu_.
    start_->setPopupMode(QToolButton::MenuButtonPopup);
    startMenu_ = new QMenu(start_);
    startMenu_->setObjectName(QString::fromLatin1(kStartMenuName));
    start_->setMenu(startMenu_);
    connect(start_, &QToolButton::clicked, this, [this] { viewModel_.startRecording(std::nullopt); });
    row->addWidget(start_, 0, Qt::AlignVCenter);

    connect(&viewModel_, &HeartRateViewModel::changed, this, [this](ViewModelProperty property) {
        switch (property) {
        case ViewModelProperty::isRecording:
        case ViewModelProperty::analysisSession:
        case ViewModelProperty::connectedStrapID:
        case ViewModelProperty::remainingSeconds:
        case ViewModelProperty::elapsedSeconds:
        case ViewModelProperty::isMarkerPlacementArmed:
        case ViewModelProperty::recordingDurationMinutes:
            refresh();
            break;
        default:
            break;
        }
    });
    refresh();
}

void RecordingToolbarAction::refresh() {
    const HeartRateViewModel &model = viewModel_;
    // form_ is kept so that addMarker acts on the form the user saw when clicking.
    form_ = recordingControlsForm(model.isRecording(), model.analysisSession() != nullptr);
    const bool recording = form_ == RecordingControlsForm::recording;
    const bool record = form_ == RecordingControlsForm::record;
    const bool idle = form_ == RecordingControlsForm::idle;
    const bool connected = model.connectedStrapID().has_value();

    timeIndicator_->setVisible(recording);
    stop_->setVisible(recording);
    newAcquisition_->setVisible(record);
    start_->setVisible(idle);

    if (recording) {
        // The infinity sign appears only when there are no remaining seconds, i.e. for a recording
        // without an end duration.
        infinity_->setVisible(!model.remainingSeconds().has_value());
        timeText_->setText(recordingTimeText(model.remainingSeconds(), model.elapsedSeconds()));
    }

    if (record) {
        const bool armed = model.isMarkerPlacementArmed();
        addMarker_->setIcon(
            symbolIcon(kAddMarkerSymbol, armed ? systemColor(SystemColor::purple) : accentColor()));
        addMarker_->setToolTip(markerPlacementHelp(armed));
        addMarker_->setEnabled(true);
    } else {
        addMarker_->setIcon(symbolIcon(kAddMarkerSymbol));
        addMarker_->setToolTip(localizedText("Add a marker at the current time"));
        // In recording form the button is always enabled; in idle form isLiveAddMarkerEnabled
        // decides from the strap connection.
        addMarker_->setEnabled(recording || isLiveAddMarkerEnabled(connected, model.isRecording()));
    }

    if (idle) {
        // Start needs a connected strap; the tooltip explains why when it is disabled.
        start_->setEnabled(connected);
        start_->setToolTip(startRecordingHelp(connected, model.recordingDurationMinutes()));
        // Rebuilding only on a changed default keeps the menu's actions from being recreated on
        // every elapsed-second refresh.
        if (menuDefaultMinutes_ != model.recordingDurationMinutes())
            rebuildStartMenu(model.recordingDurationMinutes());
    }
}

void RecordingToolbarAction::addMarker() {
    // What the button does is the form it was shown in; whether it still applies is checked now.
    switch (form_) {
    case RecordingControlsForm::record:
        // Arming is toggled only while an analysis session still exists; otherwise the click does
        // nothing.
        if (viewModel_.analysisSession())
            viewModel_.setIsMarkerPlacementArmed(!viewModel_.isMarkerPlacementArmed());
        return;
    case RecordingControlsForm::recording:
    case RecordingControlsForm::idle:
        // An empty string is passed as the marker's text.
        viewModel_.addMarkerAtCurrentTime(QString());
        return;
    }
}

void RecordingToolbarAction::rebuildStartMenu(int defaultMinutes) {
    menuDefaultMinutes_ = defaultMinutes;
    startMenu_->clear();
    QAction *noEnd =
        startMenu_->addAction(symbolIcon(QStringLiteral("infinity")), localizedText("No End Duration"));
    noEnd->setObjectName(QString::fromLatin1(kNoEndName));
    connect(noEnd, &QAction::triggered, this, [this] { viewModel_.startOpenEndedRecording(); });
    startMenu_->addSeparator();

    // The same choices fill both the start list and the default submenu, so the two always list
    // the same durations.
    const QList<int> choices = recordingDurationChoices(defaultMinutes);
    const auto addItem = [defaultMinutes](QMenu *menu, int minutes, const char *prefix) {
        const DurationMenuItemLabel label = durationMenuItemLabel(minutes, defaultMinutes);
        QAction *item = menu->addAction(label.title);
        if (!label.symbol.isEmpty()) item->setIcon(symbolIcon(label.symbol));
        // Object names join the prefix and the minutes, so 30 minutes in the start list gets
        // kStartWithDurationPrefix followed by "30".
        item->setObjectName(QString::fromLatin1(prefix) + QString::number(minutes));
        return item;
    };
    startMenu_->addSection(localizedText("Start with duration:"));
    for (int minutes : choices) {
        connect(addItem(startMenu_, minutes, kStartWithDurationPrefix), &QAction::triggered, this,
                [this, minutes] { startRecordingWithDuration(minutes); });
    }
    startMenu_->addSeparator();
    QMenu *defaults = startMenu_->addMenu(localizedText("Set default duration"));
    defaults->setObjectName(QString::fromLatin1(kDefaultMenuName));
    for (int minutes : choices) {
        connect(addItem(defaults, minutes, kSetDefaultDurationPrefix), &QAction::triggered, this,
                [this, minutes] { setDefaultRecordingDuration(minutes); });
    }
}

void RecordingToolbarAction::setDefaultRecordingDuration(int minutes) {
    viewModel_.setRecordingDurationMinutes(minutes);
    // Writes both the live view-model value, which triggers the menu rebuild through refresh, and
    // the stored preference.
    viewModel_.preferences().setRecordingDurationMinutes(minutes);
}

void RecordingToolbarAction::startRecordingWithDuration(int minutes) {
    // The default is set before starting, so starting with a duration also makes it the new
    // default.
    setDefaultRecordingDuration(minutes);
    viewModel_.startRecording(minutes);
}

} // namespace rythmora
