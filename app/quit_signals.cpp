/*
 * Routes SIGTERM, SIGINT and SIGHUP into the Qt event loop through a socket pair. The handler
 * writes one byte to one end, and a QSocketNotifier on the other end drains the bytes and calls
 * the stored action. The descriptor pair is process-wide; -1 in it means "not installed" and turns
 * a second instance into a no-op. The destructor restores the default dispositions before it
 * closes the pair, so no handler runs against a closed descriptor.
 */
#include "app/quit_signals.h"

#include "app/app_log.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace rythmora {

namespace {

constexpr std::array<int, 3> kSignals{SIGTERM, SIGINT, SIGHUP};
int wakeFds[2] = {-1, -1};

extern "C" void onQuitSignal(int) {
    // The write can change errno, and the interrupted code may be reading it, so the value is
    // restored on the way out.
    const int saved = errno;
    const char byte = 1;
    // Async-signal-safe; a full pipe already holds a wake-up.
    [[maybe_unused]] const auto written = ::write(wakeFds[0], &byte, 1);
    errno = saved;
}

} // namespace

QuitSignals::QuitSignals(std::function<void()> onSignal, QObject *parent)
    : QObject(parent), onSignal_(std::move(onSignal)) {
    if (wakeFds[0] != -1) {
        qCWarning(appLog) << "[QuitSignals] Already installed";
        return;
    }
    // Non-blocking means the handler's write never blocks on a full buffer and the drain loop
    // stops once the socket is empty; close-on-exec keeps the pair out of child processes.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, wakeFds) != 0) {
        qCWarning(appLog) << "[QuitSignals] No socket pair; signals end the program at once";
        wakeFds[0] = wakeFds[1] = -1;
        return;
    }
    notifier_ = new QSocketNotifier(wakeFds[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        // Every pending byte is read in one go, so several signals that arrive before the notifier
        // fires lead to a single call of the action.
        while (::read(wakeFds[1], bytes, sizeof(bytes)) > 0) {
        }
        if (onSignal_) onSignal_();
    });
    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    // System calls interrupted by one of these signals resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (int signal : kSignals)
        ::sigaction(signal, &action, nullptr);
}

QuitSignals::~QuitSignals() {
    if (!notifier_) return;
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int signal : kSignals)
        ::sigaction(signal, &action, nullptr);
    delete notifier_;
    ::close(wakeFds[0]);
    ::close(wakeFds[1]);
    // Back to -1 so a later instance can install the handlers again.
    wakeFds[0] = wakeFds[1] = -1;
}

} // namespace rythmora
