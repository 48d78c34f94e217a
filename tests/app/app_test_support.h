// The main window over the view model fixture of the workspace tests, with fakes for the alerts
// and a notification centre of its own, and the helpers that find the window's parts.
#pragma once

#include "app/open_file_handler.h"
#include "app/root_view.h"
#include "tests/support/platform_fakes.h"
#include "tests/workspace/view_model_fixture.h"
#include "ui/empty_state_view.h"

#include <QAction>
#include <QCoreApplication>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolBar>

#include <memory>

namespace rythmora::testsupport {

class AppFixture : public ViewModelFixture {
  public:
    std::unique_ptr<RootView> makeWindow(BluetoothState radioState = BluetoothState::poweredOn,
                                         RootView::HostedViews hosted = {}) {
        auto window = std::make_unique<RootView>(
            [this, radioState](RootView &) {
                ViewModelOptions options;
                options.radioState = radioState;
                return makeViewModel(std::move(options));
            },
            *preferences, std::move(hosted), alerts, &notifications);
        settle(*window);
        return window;
    }

    // Lets every deferred delivery of the view model and the window's refresh happen.
    void settle(RootView &window) {
        for (int i = 0; i < 3; ++i) {
            nextTurn();
            QCoreApplication::processEvents();
        }
        window.refresh();
    }

    static EmptyStateView *placeholder(const RootView &window) {
        return window.findChild<EmptyStateView *>(QString::fromLatin1(RootView::kPlaceholderName));
    }
    static QString placeholderTitle(const RootView &window) { return placeholder(window)->title(); }
    static QPushButton *openInspectorButton(const RootView &window, const char *name) {
        return window.findChild<QPushButton *>(QString::fromLatin1(name));
    }
    static QWidget *inspectorSlot(const RootView &window) {
        return window.findChild<QWidget *>(QString::fromLatin1(RootView::kInspectorSlotName));
    }
    static QStackedWidget *detailStack(const RootView &window) {
        return window.findChild<QStackedWidget *>(QString::fromLatin1(RootView::kDetailStackName));
    }
    static QAction *toolbarAction(const RootView &window, const char *name) {
        return window.findChild<QToolBar *>(QString::fromLatin1(RootView::kToolbarName))
            ->findChild<QAction *>(QString::fromLatin1(name));
    }

    std::shared_ptr<FakeAlertPresenter> alerts = std::make_shared<FakeAlertPresenter>();
    AppNotifications notifications;
};

} // namespace rythmora::testsupport
