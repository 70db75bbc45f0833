#pragma once
// The real program as a child process: started in a directory on the offscreen
// platform, signalled, waited for.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "common/test_util.h"

namespace reliability {

using Clock = std::chrono::steady_clock;

inline std::string SkravelPath() { return testutil::BinaryPath("skravel"); }

inline double MsSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

class Child {
public:
    // args: the program's arguments (none: the window).
    Child(const std::string& dir, const std::string& runtimeDir, const std::vector<std::string>& args = {}) {
        std::fflush(nullptr);  // or the child would write the test's buffered output again
        start_ = Clock::now();
        pid_ = fork();
        if (pid_ == 0) {
            if (chdir(dir.c_str()) != 0) _exit(126);
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
            setenv("XDG_RUNTIME_DIR", runtimeDir.c_str(), 1);
            // No print server, whatever the machine runs: the files written at exit
            // do not depend on its queues.
            setenv("CUPS_SERVER", (runtimeDir + "/no-cups.sock").c_str(), 1);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            const std::string program = SkravelPath();
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
    }
    ~Child() {
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            Wait();
        }
    }
    void Signal(int sig) { kill(pid_, sig); }
    // The exit status (as waitpid gives it).
    int Wait() {
        if (!reaped_) {
            waitpid(pid_, &status_, 0);
            reaped_ = true;
        }
        return status_;
    }
    bool WaitFor(double ms) {
        const auto t = Clock::now();
        while (!reaped_) {
            if (waitpid(pid_, &status_, WNOHANG) == pid_) reaped_ = true;
            else if (MsSince(t) >= ms) break;
            else std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return reaped_;
    }
    double Elapsed() const { return MsSince(start_); }

private:
    pid_t pid_ = -1;
    int status_ = 0;
    bool reaped_ = false;
    Clock::time_point start_;
};

}  // namespace reliability
