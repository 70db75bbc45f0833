/*
 * Starts a private Xvfb server for a test, with openbox on it if asked, and ends both again. The
 * constructor tries display numbers until a forked server answers a client, and sets display_ only
 * then, so an empty display_ means no server. pid_ and wm_ hold children still to be reaped; -1
 * marks none, which Stop and Shut skip. Shut serves both the destructor and the timeout hook.
 */
#include "common/x_display.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "common/test_util.h"

namespace testutil {

namespace {
using Clock = std::chrono::steady_clock;

void Quiet() {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
}
}  // namespace

bool Have(const char* program) {
    const std::string cmd = std::string("command -v ") + program + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

// Polls every 20 ms instead of blocking, so that the limit holds. A child ended by a signal gives
// 128, which keeps it apart from -1.
int WaitFor(pid_t pid, std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

void Stop(pid_t pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

XDisplay::XDisplay() {
    const unsigned seed = static_cast<unsigned>(::getpid()) * 7919u +
                          static_cast<unsigned>(Clock::now().time_since_epoch().count() % 1000);
    for (unsigned attempt = 0; attempt < 8 && display_.empty(); ++attempt) {
        // Numbers fall in 200 to 899. With seed % 700 = 650, attempt 0 gives 850 and attempt 1
        // gives 200 + 781 % 700 = 281.
        const unsigned n = 200 + (seed + attempt * 131u) % 700;
        // Formatted into buffers: GCC 12 at -O3 takes a literal + std::to_string
        // concatenation for an overlapping copy (a false -Wrestrict).
        char lock[32], name[16];
        std::snprintf(lock, sizeof lock, "/tmp/.X%u-lock", n);
        std::snprintf(name, sizeof name, ":%u", n);
        if (FileExists(lock)) continue;
        const std::string display = name;
        pid_ = ::fork();
        if (pid_ == 0) {
            // The server ends with the test, even a killed one.
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            Quiet();
            ::execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset",
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        if (Answers(display)) {
            display_ = display;
            // A test out of time still lets the server remove its lock file and socket.
            undo_ = AtTimeout([this] { Shut(); });
        } else {
            Stop(pid_);
            pid_ = -1;
        }
    }
}

XDisplay::~XDisplay() {
    // The hook captures this, so it is withdrawn before the object goes.
    Forget(undo_);
    Shut();
}

void XDisplay::Shut() {
    // The window manager is a client of the server, so it ends first.
    if (wm_ > 0) {
        ::kill(wm_, SIGTERM);
        if (WaitFor(wm_, std::chrono::seconds(5)) == -1) Stop(wm_);
        wm_ = -1;
    }
    if (pid_ <= 0) return;
    // SIGTERM lets the server remove its lock file and socket.
    ::kill(pid_, SIGTERM);
    if (WaitFor(pid_, std::chrono::seconds(5)) == -1) Stop(pid_);
    pid_ = -1;
}

bool XDisplay::Answers(const std::string& display) {
    const auto end = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < end) {
        // The server has exited, for instance with 127 when Xvfb cannot be run. It is reaped here,
        // so pid_ is cleared to keep Stop from signalling a number the system may reuse.
        if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            return false;
        }
        // A real client's reply shows that the server takes connections.
        if (std::system(("DISPLAY=" + display + " xdotool getdisplaygeometry >/dev/null 2>&1").c_str()) == 0) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

bool XDisplay::StartWindowManager() {
    if (display_.empty() || wm_ > 0) return wm_ > 0;
    wm_ = ::fork();
    if (wm_ == 0) {
        Quiet();
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        ::setenv("DISPLAY", display_.c_str(), 1);
        ::execlp("openbox", "openbox", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // A window manager that has taken the screen names itself on the root window.
    const auto end = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < end) {
        if (::waitpid(wm_, nullptr, WNOHANG) == wm_) {
            wm_ = -1;
            return false;
        }
        // xprop prints "window id" only once the property is set.
        if (Capture("DISPLAY=" + display_ + " xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null").find("window id") !=
            std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

}  // namespace testutil
