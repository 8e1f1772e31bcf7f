/*
 * The signal handler makes one async-signal-safe call, writing the signal's number to a socket
 * pair; the event loop's notifier reads it at the other end and emits quitRequested, where
 * ordinary Qt code may run.
 */
#include "UnixSignalBridge.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_fds[2] = {-1, -1};

void onSignal(int number)
{
    // SIGTERM travels as byte 15 and arrives as quitRequested(15).
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t n = ::write(g_fds[0], &byte, 1);
}

}  // namespace

UnixSignalBridge::UnixSignalBridge(QObject* parent) : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_fds) != 0) {
        qWarning("signals: no socket pair, SIGTERM ends the program at once");
        return;
    }
    ::fcntl(g_fds[0], F_SETFL, O_NONBLOCK);
    notifier = new QSocketNotifier(g_fds[1], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        unsigned char byte = 0;
        if (::read(g_fds[1], &byte, 1) == 1) {
            emit quitRequested(byte);
        }
    });
    // Handlers go in last: a signal caught earlier would be written before anything could read it.
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

// Later signals end the process again by default.
UnixSignalBridge::~UnixSignalBridge()
{
    ::signal(SIGTERM, SIG_DFL);
    ::signal(SIGINT, SIG_DFL);
}
