#pragma once
// A private X server (Xvfb) for the tests that need the real window system, with
// the window manager openbox on it when asked for.
#include <sys/types.h>

#include <chrono>
#include <string>

namespace testutil {

// True when the program is on the PATH.
bool Have(const char* program);
// Waits for a child to end; its exit status, or -1 when it is still running.
int WaitFor(pid_t pid, std::chrono::milliseconds limit);
// Kills a child and reaps it.
void Stop(pid_t pid);

class XDisplay {
public:
    // The display number is picked away from the low numbers that servers started
    // with -displayfd take, and the server is used only once it answers; a number
    // that is taken or a server that dies is tried again elsewhere.
    XDisplay();
    ~XDisplay();
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    // ":N", or empty when no server could be started.
    const std::string& Display() const { return display_; }
    // Starts openbox with its default configuration and waits until it manages the
    // screen; false when it did not.
    bool StartWindowManager();

private:
    bool Answers(const std::string& display);

    void Shut();

    pid_t pid_ = -1;
    pid_t wm_ = -1;
    int undo_ = 0;
    std::string display_;
};

}  // namespace testutil
