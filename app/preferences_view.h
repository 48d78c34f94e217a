// The content of the preferences window: four tabs of controls bound straight to the preferences
// store. Nothing is copied or applied later: every control writes the store at once, and every
// change of the store (from here, from a reset or from elsewhere) shows in every tab at once.
//
// The view is 480 wide; its height is the shown tab's, so the window grows and shrinks with the
// tab, over 0.2 s.
#pragma once

#include "app/preferences_tabs.h"

#include <QColor>
#include <QList>
#include <QUrl>
#include <QWidget>

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTabBar;
class QVBoxLayout;
class QVariantAnimation;

namespace rythmora {

class ColorWell;
class ElidedLabel;
class FileChooser;
class PreferencesStore;
enum class ArtifactCorrectionLevel;

class PreferencesView : public QWidget {
    Q_OBJECT

  public:
    using PreferencesTab = rythmora::PreferencesTab;

    static constexpr int kWidth = 480;
    static constexpr int kTabAnimationMilliseconds = 200;

    // The store and the folder chooser must outlive the view. Starts on the General tab.
    PreferencesView(PreferencesStore &store, FileChooser &folderChooser, QWidget *parent = nullptr);
    ~PreferencesView() override;

    PreferencesTab selectedTab() const { return selectedTab_; }
    void setSelectedTab(PreferencesTab tab);
    // The height the view settles at for the shown tab.
    int targetHeight() const;

    // Asks for a folder starting at the current one; only a confirmed choice reaches the store.
    void chooseRecordingFolder();

  private:
    QWidget *buildGeneralTab();
    QWidget *buildFiltersTab();
    QWidget *buildCustomizationTab();
    QWidget *buildAdvancedTab();
    QWidget *makePage(const QString &objectName);
    void connectStore();

    void showFolder(const QUrl &folder);
    void showDuration(int minutes);
    void showFilterLevel(ArtifactCorrectionLevel level);
    void fitToSelectedTab(bool animated);

    PreferencesStore &store_;
    FileChooser &folderChooser_;
    PreferencesTab selectedTab_ = PreferencesTab::general;

    QTabBar *tabBar_ = nullptr;
    QVBoxLayout *pageHolder_ = nullptr;
    QList<QWidget *> pages_;
    QVariantAnimation *heightAnimation_ = nullptr;

    ElidedLabel *folderName_ = nullptr;
    ElidedLabel *folderPath_ = nullptr;
    QSpinBox *durationStepper_ = nullptr;
    QComboBox *filterPicker_ = nullptr;
    QLabel *filterDescription_ = nullptr;
    QComboBox *agePicker_ = nullptr;
    QComboBox *sexPicker_ = nullptr;
    std::array<ColorWell *, 4> colorWells_{};
    QCheckBox *breathingSwitch_ = nullptr;
};

} // namespace rythmora
