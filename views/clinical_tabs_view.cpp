/*
 * Builds the clinical tabs from two widgets: ClinicalTabButton paints one tab from the style in
 * clinicalTabButtonStyle, and ClinicalTabsView holds the tab chooser and the content. arrange()
 * builds either a segmented picker above the content or a fixed column of buttons beside a scroll
 * area. It moves the existing content widget into the new arrangement. refreshContent() rebuilds
 * the content only when its session, tab or recording key changes: a spectrum view, a norms view
 * or the empty-state placeholder. refreshChoice() then brings the chooser in line with the
 * selected tab and whether a session exists. The constructor must arrange before refreshing
 * content, because arrange creates contentSlot_.
 */
#include "views/clinical_tabs_view.h"

#include "session/clinical_analysis_session.h"
#include "ui/empty_state_view.h"
#include "ui/formatting.h"
#include "ui/symbols.h"
#include "ui/system_colors.h"
#include "ui/text_styles.h"
#include "views/clinical_norms_tab_view.h"
#include "views/filled_box.h"
#include "views/segmented_picker.h"
#include "views/spectrum_tab_view.h"
#include "views/styled_labels.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace rythmora {

// ---- Tab button ------------------------------------------------------------------------------

ClinicalTabButton::ClinicalTabButton(ClinicalWorkspaceTab tab, QWidget *parent)
    : QAbstractButton(parent), tab_(tab) {
    setObjectName(QStringLiteral("clinicalTabButton.") + rawValue(tab));
    setText(title(tab));
    setAccessibleName(title(tab));
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Starts unselected and without a session, so the tab is dimmed until the owning view calls
    // refreshChoice.
    setAppearance(false, false);
}

void ClinicalTabButton::setAppearance(bool isSelected, bool hasSession) {
    const ClinicalTabButtonStyle style = clinicalTabButtonStyle(isSelected, hasSession);
    // Compared before style_ is overwritten: only a weight change alters the title's width, and so
    // the size hint, so only then is the layout told.
    const bool reweighted = style.weight != style_.weight;
    isSelected_ = isSelected;
    style_ = style;
    if (reweighted) updateGeometry();
    update();
}

QFont ClinicalTabButton::symbolFont() const { return systemFont(13, style_.weight); }
QFont ClinicalTabButton::titleFont() const { return systemFont(12, style_.weight); }

QSize ClinicalTabButton::sizeHint() const {
    const QFontMetricsF title(titleFont());
    const QFontMetricsF symbol(symbolFont());
    // Fixed parts are 2·8 + 18 + 8 = 42 px, so a title 60 px wide gives a hint of 102 px; the
    // height is 14 px plus the taller of the two font heights, rounded up.
    const double width = 2 * horizontalPadding + symbolFrameWidth + spacing + title.horizontalAdvance(text());
    const double height = 2 * verticalPadding + std::max(title.height(), symbol.height());
    return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))};
}

// Equal to the hint, so a layout never squeezes the button below the width of its title.
QSize ClinicalTabButton::minimumSizeHint() const { return sizeHint(); }

void ClinicalTabButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath fill;
    fill.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.fillPath(fill, style_.fill);
    if (hasFocus()) {
        painter.setPen(QPen(withOpacity(accentColor(), 0.7), 1.5));
        painter.drawPath(fill);
    }

    // The symbol frame spans the full height, so the symbol, sized to the symbol font's ascent, is
    // centred both ways inside the 18 px frame.
    const QRectF symbolFrame(horizontalPadding, 0, symbolFrameWidth, height());
    const QSizeF symbol = symbolSize(systemIconName(tab_), QFontMetricsF(symbolFont()).ascent());
    paintSymbol(painter, systemIconName(tab_),
                QRectF(symbolFrame.center() - QPointF(symbol.width() / 2, symbol.height() / 2), symbol),
                style_.foreground);

    painter.setFont(titleFont());
    painter.setPen(style_.foreground);
    // The title starts at 8 + 18 + 8 = 34 px and ends at the right padding.
    const double left = symbolFrame.right() + spacing;
    painter.drawText(QRectF(left, 0, width() - left - horizontalPadding, height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
}

// ---- Tabs ------------------------------------------------------------------------------------

ClinicalTabsView::ClinicalTabsView(PreferencesStore &preferences, std::optional<SizeClass> sizeClass,
                                   QWidget *parent)
    : QWidget(parent), preferences_(preferences), sizeClass_(sizeClass) {
    setObjectName(QStringLiteral("clinicalTabs"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // arrange() creates contentSlot_, which refreshContent() adds to, so this order is required.
    arrange();
    refreshContent();
}

void ClinicalTabsView::setAnalysisSession(ClinicalAnalysisSession *session) {
    // Returning early avoids a second destroyed connection to the same session.
    if (session == session_) return;
    session_ = session;
    if (session_) {
        // The tab views hold the session: they must go before anything can draw them again.
        connect(session_, &QObject::destroyed, this, [this] {
            // A session replaced earlier still reaches here when it is destroyed; refreshContent
            // then finds its key unchanged and returns.
            refreshChoice();
            refreshContent();
        });
    }
    refreshChoice();
    refreshContent();
}

ClinicalAnalysisSession *ClinicalTabsView::analysisSession() const { return session_; }

void ClinicalTabsView::setRecording(bool isRecording) {
    if (isRecording == isRecording_) return;
    isRecording_ = isRecording;
    refreshContent();
}

void ClinicalTabsView::setHorizontalSizeClass(std::optional<SizeClass> sizeClass) {
    sizeClass_ = sizeClass;
    // qobject_cast yields null for the other view type and for the placeholder, so only the
    // current tab view is told.
    if (auto *norms = qobject_cast<ClinicalNormsTabView *>(content_))
        norms->setHorizontalSizeClass(sizeClass_);
    if (auto *spectrum = qobject_cast<SpectrumTabView *>(content_))
        spectrum->setHorizontalSizeClass(sizeClass_);
    arrange();
}

void ClinicalTabsView::selectClinicalTab(ClinicalWorkspaceTab tab) {
    // There is no early return for the same tab; refreshContent already returns when nothing
    // changed.
    selectedTab_ = tab;
    refreshChoice();
    refreshContent();
}

void ClinicalTabsView::arrange() {
    const bool compact = isCompactLayout();
    // arrangedCompact_ is empty before the first call, so the constructor always builds an
    // arrangement.
    if (arrangedCompact_ == compact) return;
    arrangedCompact_ = compact;

    // The content moves into the new arrangement before the old one goes.
    QWidget *previous = arrangement_;
    // Reparenting to this keeps the content alive when the previous arrangement and its children
    // are deleted below.
    if (content_) content_->setParent(this);
    // The picker and buttons belong to the old arrangement; clearing them leaves refreshChoice
    // only the widgets of the new one.
    picker_ = nullptr;
    buttons_ = {};

    auto *arrangement = new QWidget(this);
    auto *contentHolder = new QWidget(arrangement);
    contentHolder->setObjectName(QStringLiteral("clinicalTabContent"));
    contentHolder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // contentSlot_ is replaced on every arrangement; refreshContent always adds to the current
    // one.
    contentSlot_ = new QVBoxLayout(contentHolder);
    contentSlot_->setContentsMargins(contentPadding, contentPadding, contentPadding, contentPadding);

    if (compact) {
        arrangement->setObjectName(QStringLiteral("clinicalTabPicker"));
        auto *stack = new QVBoxLayout(arrangement);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(0);
        auto *band = new FilledBox(arrangement);
        band->setFill(withOpacity(secondaryForeground(), 0.03));
        band->setPadding(QMargins(12, 8, 12, 8));
        auto *bandRow = new QHBoxLayout(band);
        bandRow->setContentsMargins(0, 0, 0, 0); // the band has its padding
        QStringList titles;
        for (ClinicalWorkspaceTab tab : kAllClinicalWorkspaceTabs)
            titles << title(tab);
        picker_ = new SegmentedPicker(titles, band);
        picker_->setObjectName(QStringLiteral("clinicalTabSegments"));
        connect(picker_, &SegmentedPicker::activated, this, [this](int i) {
            // Indices outside the tab list are ignored rather than selecting a tab.
            if (i >= 0 && i < static_cast<int>(kAllClinicalWorkspaceTabs.size()))
                selectClinicalTab(kAllClinicalWorkspaceTabs[static_cast<size_t>(i)]);
        });
        bandRow->addWidget(picker_, 0, Qt::AlignCenter);
        stack->addWidget(band);
        stack->addWidget(makeDivider(arrangement));
        stack->addWidget(contentHolder, 1);
    } else {
        arrangement->setObjectName(QStringLiteral("clinicalTabSidebar"));
        auto *row = new QHBoxLayout(arrangement);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        auto *column = new FilledBox(arrangement);
        column->setObjectName(QStringLiteral("clinicalTabColumn"));
        column->setFill(withOpacity(secondaryForeground(), 0.03));
        column->setFixedWidth(tabColumnWidth);
        auto *buttons = new QVBoxLayout(column);
        buttons->setContentsMargins(6, 8, 6, 8);
        buttons->setSpacing(4);
        for (size_t i = 0; i < kAllClinicalWorkspaceTabs.size(); ++i) {
            auto *button = new ClinicalTabButton(kAllClinicalWorkspaceTabs[i], column);
            // Each button captures its own tab by value, so a click selects that tab whatever its
            // position.
            connect(button, &QAbstractButton::clicked, this,
                    [this, tab = kAllClinicalWorkspaceTabs[i]] { selectClinicalTab(tab); });
            buttons->addWidget(button);
            buttons_[i] = button;
        }
        buttons->addStretch(1);
        row->addWidget(column);
        row->addWidget(makeVerticalDivider(arrangement));
        // The tab views need more room than a narrow window leaves beside the column: they scroll
        // rather than being cut off. (The compact layout's host scrolls the whole column.)
        auto *scroll = new QScrollArea(arrangement);
        scroll->setObjectName(QStringLiteral("clinicalTabContentScroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->viewport()->setAutoFillBackground(false);
        contentHolder->setAutoFillBackground(false);
        scroll->setWidget(contentHolder);
        row->addWidget(scroll, 1);
    }
    layout()->addWidget(arrangement);
    arrangement_ = arrangement;
    if (content_) {
        contentSlot_->addWidget(content_);
        // A widget moved with setParent stays hidden until shown again.
        content_->show();
    }
    // Deleted only after the content has moved out; on the first call previous is null and nothing
    // is deleted.
    delete previous;
    // Applies the current selection and enabled state to the freshly built picker or buttons.
    refreshChoice();
}

void ClinicalTabsView::refreshChoice() {
    const bool hasSession = session_ != nullptr;
    if (picker_) {
        picker_->setEnabled(hasSession);
        for (size_t i = 0; i < kAllClinicalWorkspaceTabs.size(); ++i)
            if (kAllClinicalWorkspaceTabs[i] == selectedTab_) picker_->setCurrentIndex(static_cast<int>(i));
    }
    for (ClinicalTabButton *button : buttons_) {
        if (!button) continue;
        button->setEnabled(hasSession);
        button->setAppearance(button->tab() == selectedTab_, hasSession);
    }
}

void ClinicalTabsView::refreshContent() {
    ClinicalAnalysisSession *session = session_;
    // Without a session the tab is ignored, and with one the recording flag is forced to false. A
    // session and isRecording_ true give (session, tab, false), so toggling recording never
    // rebuilds a tab view.
    const std::optional<ClinicalWorkspaceTab> tab = session ? std::optional(selectedTab_) : std::nullopt;
    const bool recording = session ? false : isRecording_;
    // The content is kept only when all three parts of its key match what it was built for.
    if (content_ && contentSession_ == session && contentTab_ == tab && contentRecording_ == recording)
        return;

    if (content_) {
        // At once: a view built on a session that is going must not be drawn again.
        QWidget *old = content_;
        // Taken out of the layout before deletion, so the slot holds only the new content.
        contentSlot_->removeWidget(old);
        delete old;
    }
    contentSession_ = session;
    contentTab_ = tab;
    contentRecording_ = recording;

    QWidget *content = nullptr;
    // tab is set whenever session is, so dereferencing it here is defined.
    if (session && *tab == ClinicalWorkspaceTab::frequencyDomain) {
        auto *spectrum = new SpectrumTabView(*session, preferences_);
        spectrum->setHorizontalSizeClass(sizeClass_);
        content = spectrum;
    } else if (session) {
        auto *norms = new ClinicalNormsTabView(*session);
        norms->setHorizontalSizeClass(sizeClass_);
        content = norms;
    } else {
        const ClinicalTabPlaceholder placeholder = clinicalTabPlaceholder(recording);
        auto *unavailable = new EmptyStateView;
        unavailable->setObjectName(QStringLiteral("contentUnavailable"));
        unavailable->setContent(placeholder.symbolName, placeholder.title, placeholder.description);
        content = unavailable;
    }
    // Every kind of content expands to fill the slot, which also expands inside its arrangement.
    content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    contentSlot_->addWidget(content);
    content_ = content;
}

} // namespace rythmora
