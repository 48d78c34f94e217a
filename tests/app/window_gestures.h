// What the end-to-end tests of the window share: finding its parts as a person sees them and
// sending the pointer where a person would.
#pragma once

#include "app/root_view.h"
#include "charts/full_session_rr_chart.h"
#include "workspace/heart_rate_view_model.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QProcess>
#include <QToolBar>

#include <memory>

namespace rythmora::testsupport {

inline QAction *toolbarAction(const RootView &window, const char *name) {
    return window.findChild<QToolBar *>(QString::fromLatin1(RootView::kToolbarName))
        ->findChild<QAction *>(QString::fromLatin1(name));
}

template <typename T> inline T *visibleChild(const QWidget &root, const QString &name = {}) {
    for (T *child : root.findChildren<T *>(name))
        if (child->isVisible()) return child;
    return nullptr;
}

// A top-level window of that type and name that is open now.
template <typename T> inline T *openWindow(const char *name) {
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *found = qobject_cast<T *>(widget);
            found && found->isVisible() && found->objectName() == QLatin1String(name))
            return found;
    return nullptr;
}

inline std::shared_ptr<OpenedRecord> recordNamed(const HeartRateViewModel &viewModel, const QString &name) {
    for (const auto &record : viewModel.openedRecords())
        if (record->displayName() == name) return record;
    return nullptr;
}

// Pointer events for the chronogram go to the layer over its plot, at that layer's positions.
inline void sendToOverlay(FullSessionRRChart &chart, QEvent::Type type, QPointF inChart,
                          Qt::MouseButton button, Qt::MouseButtons buttons) {
    QWidget *overlay = chart.interactionOverlay();
    const QPointF local = inChart - QPointF(overlay->pos());
    QMouseEvent event(type, local, overlay->mapToGlobal(local), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(overlay, &event);
}

inline void dragOnChronogram(FullSessionRRChart &chart, QPointF from, QPointF to) {
    sendToOverlay(chart, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    for (int step = 1; step <= 10; ++step)
        sendToOverlay(chart, QEvent::MouseMove, from + (to - from) * step / 10.0, Qt::NoButton,
                      Qt::LeftButton);
    sendToOverlay(chart, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

inline QPointF chronogramPoint(const FullSessionRRChart &chart, double seconds, double dx = 0) {
    const plot::PlotGeometry &plot = *chart.chartLayout().plot;
    return {plot.pixelX(seconds) + dx, plot.plotRect().center().y()};
}

inline QString pdfText(const QString &path) {
    QProcess tool;
    tool.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!tool.waitForFinished(20000)) return {};
    return QString::fromUtf8(tool.readAllStandardOutput());
}

} // namespace rythmora::testsupport
