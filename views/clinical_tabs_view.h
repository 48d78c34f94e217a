// The lower part of the monitoring screen: the time-domain tab (norms) and the frequency-domain
// tab (spectrum) of the displayed record, chosen with a segmented picker above the content
// (compact) or a column of tab buttons beside it (regular). Without a record it shows whether
// data are being acquired or a recording is awaited, and the tabs cannot be chosen.
//
// The chosen tab is this view's own presentation state: it starts on the time domain and is kept
// when another record is displayed; nothing is stored.
#pragma once

#include "views/clinical_tabs_model.h"
#include "views/clinical_workspace_tab.h"
#include "views/size_class.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <optional>

class QVBoxLayout;

namespace rythmora {

class ClinicalAnalysisSession;
class PreferencesStore;
class SegmentedPicker;

// One tab of the regular layout's column: symbol, title and a flexible space on a rounded fill.
class ClinicalTabButton : public QAbstractButton {
    Q_OBJECT

  public:
    static constexpr int symbolFrameWidth = 18;
    static constexpr int spacing = 8;
    static constexpr int horizontalPadding = 8;
    static constexpr int verticalPadding = 7;
    static constexpr double cornerRadius = 6;

    ClinicalTabButton(ClinicalWorkspaceTab tab, QWidget *parent = nullptr);

    ClinicalWorkspaceTab tab() const { return tab_; }
    void setAppearance(bool isSelected, bool hasSession);
    const ClinicalTabButtonStyle &style() const { return style_; }
    bool isSelectedTab() const { return isSelected_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent *event) override;

  private:
    QFont symbolFont() const;
    QFont titleFont() const;

    ClinicalWorkspaceTab tab_;
    bool isSelected_ = false;
    ClinicalTabButtonStyle style_;
};

class ClinicalTabsView : public QWidget {
    Q_OBJECT

  public:
    static constexpr int tabColumnWidth = 210;
    static constexpr int contentPadding = 12;

    // The preferences (the spectrum's band colours and breathing switch) must outlive the view.
    explicit ClinicalTabsView(PreferencesStore &preferences,
                              std::optional<SizeClass> sizeClass = std::nullopt, QWidget *parent = nullptr);

    // The displayed record's session, none in the live view. The content built on a session goes
    // with it when the session is destroyed.
    void setAnalysisSession(ClinicalAnalysisSession *session);
    ClinicalAnalysisSession *analysisSession() const;
    void setRecording(bool isRecording);
    void setHorizontalSizeClass(std::optional<SizeClass> sizeClass);
    bool isCompactLayout() const { return rythmora::isCompactLayout(sizeClass_); }

    ClinicalWorkspaceTab selectedTab() const { return selectedTab_; }
    void selectClinicalTab(ClinicalWorkspaceTab tab);

    // What fills the content slot: the tab's view, or the placeholder.
    QWidget *contentView() const { return content_; }

  private:
    void arrange();
    void refreshChoice();
    void refreshContent();

    PreferencesStore &preferences_;
    std::optional<SizeClass> sizeClass_;
    std::optional<bool> arrangedCompact_;
    QPointer<ClinicalAnalysisSession> session_;
    bool isRecording_ = false;
    ClinicalWorkspaceTab selectedTab_ = ClinicalWorkspaceTab::timeDomain;

    QPointer<QWidget> arrangement_;
    SegmentedPicker *picker_ = nullptr;            // compact
    std::array<ClinicalTabButton *, 2> buttons_{}; // regular
    QVBoxLayout *contentSlot_ = nullptr;
    QPointer<QWidget> content_;
    // What the content was built for: a session and tab, or the placeholder (no session).
    ClinicalAnalysisSession *contentSession_ = nullptr;
    std::optional<ClinicalWorkspaceTab> contentTab_;
    bool contentRecording_ = false;
};

} // namespace rythmora
