// Collects what our layers log (the "rythmora.*" categories) while it lives, instead of printing
// it; messages of other categories go on to the handler that was in place.
#pragma once

#include <QStringList>
#include <QtGlobal>

#include <string>

namespace rythmora::testsupport {

class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    // The messages in order, as logged.
    const QStringList &lines() const { return lines_; }
    // The messages as the console shows them, one per line, each ending in a line break.
    std::string text() const;
    // The category of each message, in the same order.
    const QStringList &categories() const { return categories_; }

  private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message);

    QtMessageHandler previous_ = nullptr;
    LogCapture *outer_ = nullptr;
    QStringList lines_;
    QStringList categories_;
};

// What f logged while it ran, as LogCapture::text() gives it.
template <typename F> std::string loggedBy(F &&f) {
    LogCapture capture;
    f();
    return capture.text();
}

} // namespace rythmora::testsupport
