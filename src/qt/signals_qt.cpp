/*
 * Turns three termination signals into a call on the event loop. The handler sets a flag and
 * writes one byte to a pipe; a notifier on the read end wakes the loop, and Drain empties the pipe
 * and runs the callback. Pipe, flag and saved handlers are shared by the whole process.
 */
#include "qt/signals_qt.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>

namespace {

// The handler can reach nothing but these: the pipe's ends and the flag.
int g_pipe[2] = {-1, -1};
volatile std::sig_atomic_t g_caught = 0;

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};
struct sigaction g_old[3];

extern "C" void OnTerminationSignal(int) {
    const int saved = errno;
    g_caught = 1;
    const char byte = 1;
    // A full pipe already holds a wake-up; nothing is lost.
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    // The interrupted code may still have to read its own errno.
    errno = saved;
}

}  // namespace

TerminationSignals::TerminationSignals(std::function<void()> onSignal) : onSignal_(std::move(onSignal)) {
    g_caught = 0;
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
        return;
    }
    notifier_ = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { Drain(); });
    struct sigaction sa = {};
    sa.sa_handler = OnTerminationSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &sa, &g_old[i]);
}

TerminationSignals::~TerminationSignals() {
    if (g_pipe[0] < 0) return;
    // The old handlers go back first, so that no signal writes to a closed pipe.
    for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &g_old[i], nullptr);
    delete notifier_;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

bool TerminationSignals::Caught() const { return g_caught != 0; }

void TerminationSignals::Drain() {
    char bytes[64];
    // Ends when the non-blocking read finds the pipe empty; several signals may share one
    // callback.
    while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {}
    if (onSignal_) onSignal_();
}
