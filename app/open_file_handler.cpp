/*
 * Holds file URLs until the main window is ready, then posts each as its own openRRFileURLs
 * notification.
 */
#include "app/open_file_handler.h"

#include <utility>

namespace rythmora {

OpenFileHandler::OpenFileHandler(AppNotifications &notifications, QObject *parent)
    : QObject(parent), notifications_(notifications) {}

void OpenFileHandler::openURLs(const QList<QUrl> &urls) {
    if (!ready_) {
        waiting_ += urls;
        return;
    }
    for (const QUrl &url : urls)
        emit notifications_.openRRFileURLs({url});
}

void OpenFileHandler::mainWindowIsReady() {
    // Set before the replay, so the waiting files are posted instead of being queued again.
    ready_ = true;
    const QList<QUrl> waiting = std::exchange(waiting_, {});
    openURLs(waiting);
}

} // namespace rythmora
