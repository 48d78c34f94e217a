// The two requests that reach the main window from outside it, and the receiver of files that the
// desktop or a later launch hands to the application.
#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

namespace rythmora {

// The process's notifications to the main window. Both are delivered synchronously to the window
// that listens; with no main window they have no effect.
class AppNotifications : public QObject {
    Q_OBJECT

  public:
    static constexpr const char *kOpenRRFileName = "Rythmora.openRRFile";
    static constexpr const char *kOpenRRFileURLsName = "Rythmora.openRRFileURLs";

    using QObject::QObject;

  signals:
    // Show the import panel ("Open…").
    void openRRFile();
    // Import these files.
    void openRRFileURLs(const QList<QUrl> &urls);
};

// Takes the files handed to the application and posts one openRRFileURLs per file, in the order
// received. Files that arrive before the main window exists wait for it.
class OpenFileHandler : public QObject {
    Q_OBJECT

  public:
    explicit OpenFileHandler(AppNotifications &notifications, QObject *parent = nullptr);

    void openURLs(const QList<QUrl> &urls);
    // The main window listens from now on: the files that waited are posted, in order.
    void mainWindowIsReady();

  private:
    AppNotifications &notifications_;
    bool ready_ = false;
    QList<QUrl> waiting_;
};

} // namespace rythmora
