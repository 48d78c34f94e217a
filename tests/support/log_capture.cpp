/*
 * Installs a static Qt message handler that routes rythmora.* messages into the innermost live
 * capture. That capture is tracked by a file-level pointer, and each capture links back to the one
 * before it. Captures must be destroyed in reverse order of creation so the handler and the
 * pointer are restored as they were.
 */
#include "tests/support/log_capture.h"

#include <cstdio>

namespace rythmora::testsupport {

namespace {

// The innermost capture; captures nest like scopes, all on the GUI thread.
LogCapture *current = nullptr;

} // namespace

LogCapture::LogCapture() : outer_(current) {
    current = this;
    previous_ = qInstallMessageHandler(&LogCapture::handle);
}

LogCapture::~LogCapture() {
    qInstallMessageHandler(previous_);
    current = outer_;
}

std::string LogCapture::text() const {
    QString all;
    for (const QString &line : lines_)
        all += line + QLatin1Char('\n');
    return all.toStdString();
}

void LogCapture::handle(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    const QString category = QString::fromLatin1(context.category ? context.category : "");
    if (current && category.startsWith(QLatin1String("rythmora."))) {
        current->lines_.append(message);
        current->categories_.append(category);
        return;
    }
    if (current && current->previous_) {
        current->previous_(type, context, message);
        return;
    }
    // With no earlier handler to pass to, prints the message in Qt's configured log format.
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

} // namespace rythmora::testsupport
