/*
 * Queues URLs until the main window reports that it is ready, then emits each URL as its own
 * openRRFileURLs signal, in arrival order.
 */
#include "app/app_delegate.h"

#include <utility>

namespace rythmora {

AppDelegate::AppDelegate(AppNotifications &notifications, QObject *parent)
    : QObject(parent), notifications_(notifications) {}

void AppDelegate::openURLs(const QList<QUrl> &urls) {
    if (!ready_) {
        waiting_ += urls;
        return;
    }
    for (const QUrl &url : urls)
        emit notifications_.openRRFileURLs({url});
}

void AppDelegate::mainWindowIsReady() {
    ready_ = true;
    const QList<QUrl> waiting = std::exchange(waiting_, {});
    openURLs(waiting);
}

} // namespace rythmora
