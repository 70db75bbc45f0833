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
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

// A private X server. Its display number is picked here, away from the low numbers
// that servers started with -displayfd take, and the server is used only once it
// answers; a number that is taken or a server that dies is tried again elsewhere.
class Xvfb {
public:
    Xvfb() {
        const unsigned seed = static_cast<unsigned>(::getpid()) * 7919u +
                              static_cast<unsigned>(Clock::now().time_since_epoch().count() % 1000);
        for (unsigned attempt = 0; attempt < 8 && display_.empty(); ++attempt) {
            const unsigned n = 200 + (seed + attempt * 131u) % 700;
            if (testutil::FileExists("/tmp/.X" + std::to_string(n) + "-lock")) continue;
            const std::string display = ":" + std::to_string(n);
            pid_ = ::fork();
            if (pid_ == 0) {
                const int null = ::open("/dev/null", O_WRONLY);
                ::dup2(null, 1);
                ::dup2(null, 2);
                ::execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset",
                         static_cast<char*>(nullptr));
                ::_exit(127);
            }
            if (Answers(display)) {
                display_ = display;
            } else {
                Stop(pid_);
                pid_ = -1;
            }
        }
    }
    ~Xvfb() {
        if (pid_ <= 0) return;
        // SIGTERM lets the server remove its lock file and socket.
        ::kill(pid_, SIGTERM);
        if (WaitFor(pid_, std::chrono::seconds(5)) == -1) Stop(pid_);
    }
    const std::string& Display() const { return display_; }

private:
    // True once the server on display takes a connection, false when it ended first
    // or did not answer within 20 s.
    bool Answers(const std::string& display) {
        const auto end = Clock::now() + std::chrono::seconds(20);
        while (Clock::now() < end) {
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                return false;
            }
            if (std::system(("DISPLAY=" + display + " xdotool getdisplaygeometry >/dev/null 2>&1").c_str()) == 0) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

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

namespace {

// An act file of one row ("3A", 10000 kg gross, 2000 kg tare) with an ASCII supplier.
std::string ActFile(std::uint32_t number, const std::string& supplier) {
    std::string b(28 + 16, '\0');
    const auto put32 = [&b](std::size_t at, std::uint32_t v) {
        for (int k = 0; k < 4; ++k) b[at + static_cast<std::size_t>(k)] = static_cast<char>(v >> (8 * k) & 0xFF);
    };
    const auto text = [&b](const std::string& s) {
        const auto at = static_cast<std::uint32_t>(b.size());
        b += s;
        b.push_back('\0');
        return at;
    };
    const std::uint32_t date = text("22.12.2026"), supp = text(supplier), grade = text("3A");
    put32(0, static_cast<std::uint32_t>(b.size()));
    put32(4, number);
    put32(8, date);
    put32(12, supp);
    put32(24, 1);
    put32(28, grade);
    put32(32, 10000);
    put32(36, 2000);
    return b + std::string("_am\0", 4);
}

}  // namespace

// The register window in the real program with the keyboard alone: F4 opens it, the
// search follows the typed text, Enter makes the act found the current one, and F8
// saves exactly that act.
TEST_F(RealProgram, RegisterWindowFindsAnActAndMakesItCurrent) {
    TempDir dir;
    WriteFile(dir.file("skravel.prm"), "[Common]\r\nGCnt=0\r\nExec=0\r\nNmb=42\r\nMode=4\r\n");
    WriteFile(dir.file("skravel.l"), "[Common]\r\npCount=0\r\n");
    WriteFile(dir.file("a._am"), ActFile(7, "OOO Metall"));
    WriteFile(dir.file("b._am"), ActFile(8, "Vtormet"));
    const char* bin = std::getenv("SKRAVEL_BINARY_DIR");
    const std::string program = std::string(bin ? bin : ".") + "/skravel";
    // Acts whose date text names no day are kept under the day they were imported.
    ASSERT_EQ(std::system(("cd '" + dir.path() + "' && '" + program + "' register import a._am b._am >/dev/null").c_str()), 0);
    ::unlink(dir.file("b._am").c_str());

    const pid_t pid = StartProgram(dir.path(), x_.Display(), runtime_.file("run"));
    const std::string window = FindWindow(x_.Display(), std::chrono::seconds(30));
    if (window.empty()) Stop(pid);
    ASSERT_FALSE(window.empty()) << "no main window appeared";
    const std::string x = "DISPLAY=" + x_.Display() + " xdotool ";
    Capture(x + "windowfocus --sync " + window + " key F4 2>&1");
    std::string list;
    const auto end = Clock::now() + std::chrono::seconds(20);
    while ((list = Capture(x + "search --onlyvisible --name '^Журнал актов$' 2>/dev/null")).empty() && Clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_FALSE(list.empty()) << "the register window did not open";
    const std::string registerWindow = list.substr(0, list.find('\n'));
    // The search field has the keyboard; Enter takes the act found, then F8 saves it
    // under the proposed name akt8._am.
    Capture(x + "windowfocus --sync " + registerWindow + " type --delay 20 vtor 2>&1");
    Capture(x + "key Return 2>&1");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Capture(x + "windowfocus --sync " + window + " key F8 2>&1");
    std::this_thread::sleep_for(std::chrono::milliseconds(800));  // the file dialog opens and takes the focus
    Capture(x + "key Return 2>&1");
    const auto saved = Clock::now() + std::chrono::seconds(20);
    while (!testutil::FileExists(dir.file("akt8._am")) && Clock::now() < saved)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(ReadFile(dir.file("akt8._am")), ActFile(8, "Vtormet"));
    Capture(x + "windowfocus --sync " + window + " key F10 2>&1");
    int code = WaitFor(pid, std::chrono::seconds(20));
    if (code == -1) Stop(pid);
    EXPECT_EQ(code, 0);
}
