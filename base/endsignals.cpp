/*
 * Turns signals into Qt signals by way of a socket pair. The constructor makes the pair before it
 * installs the handler, so a caught signal has somewhere to go, and ReadOne emits received() once
 * Listen has enabled the notifier. The sockets sit at file scope because a signal handler is given
 * no object pointer.
 */
#include "base/endsignals.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int sockets[2] = {-1, -1}; // [0] written by the handler, [1] read on the event loop

void Handler(int signalNumber) {
    // write() may change errno, which the interrupted code may be about to read.
    const int savedErrno = errno;
    const char byte = static_cast<char>(signalNumber);
    // never blocks: the socket is non-blocking, and a full one has news enough
    [[maybe_unused]] const ssize_t written = ::write(sockets[0], &byte, 1);
    errno = savedErrno;
}

} // namespace

EndSignals::EndSignals(std::initializer_list<int> signalNumbers, QObject* parent)
    : QObject(parent), signals_(signalNumbers) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) {
        qWarning("quarvex: no socket pair for signals; SIGTERM and SIGHUP end the program at once");
        // With the list empty, the destructor leaves the handling of these signals alone.
        signals_.clear();
        return;
    }
    ::fcntl(sockets[0], F_SETFL, ::fcntl(sockets[0], F_GETFL) | O_NONBLOCK);
    notifier_ = new QSocketNotifier(sockets[1], QSocketNotifier::Read, this);
    // A new notifier starts enabled; switched off, it leaves early bytes waiting until Listen().
    notifier_->setEnabled(false);
    connect(notifier_, &QSocketNotifier::activated, this, &EndSignals::ReadOne);
    struct sigaction action {};
    action.sa_handler = Handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int s : signals_)
        ::sigaction(s, &action, nullptr);
}

EndSignals::~EndSignals() {
    // The handler goes first, so that it is not left installed with closed sockets.
    for (const int s : signals_)
        std::signal(s, SIG_DFL);
    if (notifier_) {
        delete notifier_;
        ::close(sockets[0]);
        ::close(sockets[1]);
        sockets[0] = sockets[1] = -1;
    }
}

void EndSignals::Listen() {
    if (notifier_) notifier_->setEnabled(true);
}

void EndSignals::ReadOne() {
    char byte = 0;
    // One byte for each activation; the notifier fires again while more are waiting.
    if (::read(sockets[1], &byte, 1) == 1) emit received(static_cast<unsigned char>(byte));
}
