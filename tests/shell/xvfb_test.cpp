// The real program as the operator meets it: build/skravel started under Xvfb in a
// fresh directory, its window found, F10 pressed (or the session ended by SIGTERM),
// and the files it leaves compared byte for byte.
#include <gtest/gtest.h>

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

using testutil::ReadFile;
using testutil::TempDir;
using testutil::WriteFile;

namespace {

using Clock = std::chrono::steady_clock;

const char kFirstStart[] =
    "[Common]\r\nGCnt=0\r\nExec=0\r\nDst=\xCE\xCE\xCE \"\xD2\xE0\xEB\xFC\xE2\xE8\xF0\xE0\"\r\nNmb=1\r\nMode=0\r\n";

bool Have(const char* program) {
    const std::string cmd = std::string("command -v ") + program + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

// Output of a shell command line.
std::string Capture(const std::string& command) {
    std::string out;
    if (FILE* f = ::popen(command.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, f)) out += buf;
        ::pclose(f);
    }
    return out;
}

// Waits for a child to end; its exit status, or -1 when it is still running.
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
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

// A private X server on a display it picks itself.
class Xvfb {
public:
    Xvfb() {
        int fds[2];
        if (::pipe(fds) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 2);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten",
                     "tcp", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        std::string number;
        char c;
        while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(fds[0]);
        if (!number.empty()) display_ = ":" + number;
    }
    ~Xvfb() {
        if (pid_ > 0) Stop(pid_);
    }
    const std::string& Display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

// Starts the program in dir on the display.
pid_t StartProgram(const std::string& dir, const std::string& display, const std::string& runtime) {
    const char* bin = std::getenv("SKRAVEL_BINARY_DIR");
    const std::string program = std::string(bin ? bin : ".") + "/skravel";
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(dir.c_str()) != 0) ::_exit(126);
        ::setenv("DISPLAY", display.c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        ::unsetenv("SESSION_MANAGER");
        ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return pid;
}

// The id of the program's main window, once it is mapped; empty after the limit.
std::string FindWindow(const std::string& display, std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
        const std::string ids = Capture("DISPLAY=" + display +
                                        " xdotool search --onlyvisible --name 'Подготовка акта сдачи-приема' 2>/dev/null");
        if (!ids.empty()) return ids.substr(0, ids.find('\n'));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return {};
}

class RealProgram : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Have("Xvfb") || !Have("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is not installed";
        ASSERT_FALSE(x_.Display().empty()) << "Xvfb did not start";
        ASSERT_EQ(::mkdir(runtime_.file("run").c_str(), 0700), 0);
    }
    Xvfb x_;
    TempDir runtime_;
};

}  // namespace

TEST_F(RealProgram, FirstStartThenF10) {
    TempDir dir;
    const auto started = Clock::now();
    const pid_t pid = StartProgram(dir.path(), x_.Display(), runtime_.file("run"));
    const std::string window = FindWindow(x_.Display(), std::chrono::seconds(30));
    if (window.empty()) Stop(pid);
    ASSERT_FALSE(window.empty()) << "no main window appeared";
    std::printf("main window after %lld ms\n", static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                  Clock::now() - started).count()));
    EXPECT_NE(ReadFile(dir.file("skravel.prm")).find("Exec=1\r\n"), std::string::npos);
    // No window manager: give the window the keyboard focus, then press the key.
    Capture("DISPLAY=" + x_.Display() + " xdotool windowfocus --sync " + window + " key F10 2>&1");
    int code = WaitFor(pid, std::chrono::seconds(20));
    if (code == -1) Stop(pid);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ReadFile(dir.file("skravel.prm")), kFirstStart);
    EXPECT_EQ(ReadFile(dir.file("skravel.l")), "[Common]\r\npCount=0\r\n");
}

TEST_F(RealProgram, EndedBySigterm) {
    TempDir dir;
    const std::string prm = "[Common]\r\nGCnt=0\r\nExec=0\r\nNmb=42\r\nMode=4\r\n";
    WriteFile(dir.file("skravel.prm"), prm);
    WriteFile(dir.file("skravel.l"), "[Common]\r\npCount=0\r\n");
    const pid_t pid = StartProgram(dir.path(), x_.Display(), runtime_.file("run"));
    const std::string window = FindWindow(x_.Display(), std::chrono::seconds(30));
    if (window.empty()) Stop(pid);
    ASSERT_FALSE(window.empty()) << "no main window appeared";
    ::kill(pid, SIGTERM);
    int code = WaitFor(pid, std::chrono::seconds(20));
    if (code == -1) Stop(pid);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ReadFile(dir.file("skravel.prm")), prm);
}
