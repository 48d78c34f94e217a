#include "platform/mail_composer.h"

#include <QProcess>
#include <QTimer>

#include <memory>
#include <utility>

namespace rythmora {

MailComposeResult XdgEmailComposer::resultOfExitCode(int exitCode) {
    switch (exitCode) {
    case kExitSuccess:
        return MailComposeResult::handedOver;
    case kExitFileMissing:
    case kExitNoPermission:
        return MailComposeResult::fileUnreadable;
    case kExitToolMissing:
        return MailComposeResult::toolMissing;
    default:
        return MailComposeResult::actionFailed;
    }
}

QStringList XdgEmailComposer::arguments(const MailDraft &draft) {
    return {QStringLiteral("--utf8"),
            QStringLiteral("--subject"),
            draft.subject,
            QStringLiteral("--body"),
            draft.body,
            QStringLiteral("--attach"),
            draft.attachmentPath};
}

XdgEmailComposer::XdgEmailComposer(QString program, std::chrono::milliseconds handOverTime, QObject *parent)
    : QObject(parent), program_(std::move(program)), handOverTime_(handOverTime) {}

XdgEmailComposer::~XdgEmailComposer() {
    // Deleting a running QProcess kills it, and with it a mail client whose window the user is
    // still writing in: a tool still running is let go instead (it ends with its client).
    for (QProcess *process : std::as_const(running_))
        process->disconnect();
}

void XdgEmailComposer::compose(const MailDraft &draft, Completion done) {
    auto *process = new QProcess;
    running_.insert(process);
    process->setProgram(program_);
    process->setArguments(arguments(draft));
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);

    // One answer, delivered on a later turn, whichever of start failure, exit or hand-over time
    // comes first.
    auto pending = std::make_shared<Completion>(std::move(done));
    const auto answer = [this, pending](MailComposeResult result) {
        if (!*pending) return;
        QMetaObject::invokeMethod(
            this, [done = std::exchange(*pending, {}), result] { done(result); }, Qt::QueuedConnection);
    };
    const auto release = [this, process] {
        running_.remove(process);
        process->deleteLater();
    };

    auto *handOver = new QTimer(process);
    handOver->setSingleShot(true);
    connect(handOver, &QTimer::timeout, this, [answer] { answer(MailComposeResult::handedOver); });
    connect(process, &QProcess::errorOccurred, this, [answer, release](QProcess::ProcessError error) {
        // Any other error ends in finished().
        if (error != QProcess::FailedToStart) return;
        answer(MailComposeResult::toolMissing);
        release();
    });
    connect(process, &QProcess::finished, this, [answer, release](int exitCode, QProcess::ExitStatus status) {
        answer(status == QProcess::CrashExit ? MailComposeResult::actionFailed : resultOfExitCode(exitCode));
        release();
    });
    process->start();
    if (process->state() != QProcess::NotRunning) handOver->start(handOverTime_);
}

} // namespace rythmora
