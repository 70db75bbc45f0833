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
#include "common/x_display.h"

using testutil::ReadFile;
using testutil::TempDir;
using testutil::WriteFile;
using testutil::Capture;
using testutil::Have;
using testutil::Stop;
using testutil::WaitFor;

namespace {

using Clock = std::chrono::steady_clock;

const char kFirstStart[] =
    "[Common]\r\nGCnt=0\r\nExec=0\r\nDst=\xCE\xCE\xCE \"\xD2\xE0\xEB\xFC\xE2\xE8\xF0\xE0\"\r\nNmb=1\r\nMode=0\r\n";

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
    testutil::XDisplay x_;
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

// The act prepared with the keyboard alone is on the screen as soon as the input
// dialog has closed (the main window's client area is repainted at once).
TEST_F(RealProgram, ActTypedWithTheKeyboardIsShownAtOnce) {
    if (!Have("import")) GTEST_SKIP() << "ImageMagick's import is not installed";
    TempDir dir;
    const pid_t pid = StartProgram(dir.path(), x_.Display(), runtime_.file("run"));
    const std::string window = FindWindow(x_.Display(), std::chrono::seconds(30));
    if (window.empty()) Stop(pid);
    ASSERT_FALSE(window.empty()) << "no main window appeared";
    const std::string x = "DISPLAY=" + x_.Display() + " xdotool ";
    Capture(x + "windowfocus --sync " + window + " key F2 2>&1");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the dialog opens and takes the focus
    // Supplier, contract, (vehicle, row number), grade, gross, (tare), contamination,
    // "Внести строку в таблицу", then "Подготовить для печати".
    Capture(x + "type --delay 10 'OOO Metall' && " + x + "key Tab && " + x + "type 17 && " + x +
            "key Tab Tab Tab && " + x + "type 3A && " + x + "key Tab && " + x + "type 10000 && " + x +
            "key Tab Tab && " + x + "type 5 && " + x + "key Tab Tab Return Tab Return 2>&1");
    const auto end = Clock::now() + std::chrono::seconds(20);
    while (ReadFile(dir.file("skravel.prm")).find("Nmb=2\r\n") == std::string::npos && Clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_NE(ReadFile(dir.file("skravel.prm")).find("Nmb=2\r\n"), std::string::npos) << "no act was prepared";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // The middle of the screen is the act on white paper, not the dark-gray client area.
    const std::string mean = Capture("DISPLAY=" + x_.Display() +
                                     " import -window root -crop 80x30+600+500 -colorspace Gray -format '%[fx:mean]' info: 2>/dev/null");
    EXPECT_GT(std::atof(mean.c_str()), 0.75) << "brightness " << mean;
    Capture(x + "windowfocus --sync " + window + " key F10 2>&1");
    int code = WaitFor(pid, std::chrono::seconds(20));
    if (code == -1) Stop(pid);
    EXPECT_EQ(code, 0);
}
