// The real program as the operator meets it: build/skravel started under Xvfb in a
// fresh directory, its window found, F10 pressed (or the session ended by SIGTERM),
// and the files it leaves compared byte for byte.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "common/pg_server.h"
#include "common/scale_sim.h"
#include "common/test_util.h"
#include "common/x_display.h"
#include "print/cups_server.h"
#include "resources/act_date_texts.h"

using testutil::Capture;
using testutil::Have;
using testutil::ReadFile;
using testutil::Stop;
using testutil::TempDir;
using testutil::WaitFor;
using testutil::WriteFile;

namespace {

using Clock = std::chrono::steady_clock;

const char kFirstStart[] =
    "[Common]\r\nGCnt=0\r\nExec=0\r\nDst=\xCE\xCE\xCE \"\xD2\xE0\xEB\xFC\xE2\xE8\xF0\xE0\"\r\nNmb=1\r\nMode=0\r\n";

// The program under test, build/skravel.
std::string ProgramPath() { return testutil::BinaryPath("skravel"); }

// Starts the program in dir on the display, with `beforeExec` run in the child just
// before it (a limit, the folder removed) and, when asked, as the unprivileged user.
pid_t StartProgram(const std::string& dir, const std::string& display, const std::string& runtime,
                   void (*beforeExec)(const std::string& dir) = nullptr, bool asNobody = false,
                   bool cLocale = false) {
    const std::string program = ProgramPath();
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(dir.c_str()) != 0) ::_exit(126);
        ::setenv("DISPLAY", display.c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        ::unsetenv("SESSION_MANAGER");
        if (beforeExec) beforeExec(dir);
        if (asNobody) {
            ::execlp("setpriv", "setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", program.c_str(),
                     static_cast<char*>(nullptr));
        } else if (cLocale) {
            // No LANG and LC_ALL=C, as on a fresh system (set by env: no allocation here).
            ::execl("/usr/bin/env", "env", "-u", "LANG", "-u", "LANGUAGE", "-u", "LC_CTYPE", "-u", "LC_MESSAGES",
                    "LC_ALL=C", program.c_str(), static_cast<char*>(nullptr));
        } else {
            ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        }
        ::_exit(127);
    }
    return pid;
}

// The program's exit code once it has ended, within 20 s; -1 (and stopped) when it
// did not end.
int EndCode(pid_t pid) {
    const int code = WaitFor(pid, std::chrono::seconds(20));
    if (code == -1) Stop(pid);
    return code;
}

// The ids of the visible windows whose title contains `title`.
std::vector<std::string> Windows(const std::string& display, const std::string& title) {
    const std::string ids =
        Capture("DISPLAY=" + display + " xdotool search --onlyvisible --name '" + title + "' 2>/dev/null");
    std::vector<std::string> out;
    for (std::size_t from = 0; from < ids.size();) {
        const std::size_t end = ids.find('\n', from);
        if (end == std::string::npos) break;
        if (end > from) out.push_back(ids.substr(from, end - from));
        from = end + 1;
    }
    return out;
}

// Waits until `count` windows with the title are shown; their ids.
std::vector<std::string> WaitForWindows(const std::string& display, const std::string& title, std::size_t count,
                                        std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    std::vector<std::string> ids;
    while (Clock::now() < end) {
        ids = Windows(display, title);
        if (ids.size() >= count) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return ids;
}

void Press(const std::string& display, const std::string& window, const std::string& keys) {
    Capture("DISPLAY=" + display + " xdotool windowfocus --sync " + window + " key " + keys + " 2>&1");
}

constexpr char kMainTitle[] = "Подготовка акта сдачи-приема";

// The id of the program's main window, once it is mapped; empty after the limit.
std::string FindWindow(const std::string& display, std::chrono::milliseconds limit) {
    const std::vector<std::string> ids = WaitForWindows(display, kMainTitle, 1, limit);
    return ids.empty() ? std::string() : ids[0];
}

// A window's title properties as xprop prints them.
std::string TitlesOf(const std::string& display, const std::string& window) {
    return Capture("DISPLAY=" + display + " xprop -id " + window + " WM_NAME _NET_WM_NAME 2>&1");
}

// Whether the legacy title property (WM_NAME) in xprop's answer is `title`.
bool LegacyTitleIs(const std::string& titles, const std::string& title) {
    const std::size_t at = titles.find("WM_NAME(");
    if (at == std::string::npos) return false;
    const std::size_t end = titles.find('\n', at);
    const std::string line = titles.substr(at, end == std::string::npos ? std::string::npos : end - at);
    const std::string tail = ") = \"" + title + "\"";
    return line.size() >= tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0;
}

// What a failed search for the main window looked for and which windows it saw.
std::string gNoMainWindow;

// The main window of the program started as pid; empty, and the program stopped,
// when none appeared within 30 s (gNoMainWindow then tells what was seen).
std::string MainWindowOf(pid_t pid, const std::string& display) {
    const std::string window = FindWindow(display, std::chrono::seconds(30));
    if (window.empty()) {
        gNoMainWindow = std::string("no main window titled \"") + kMainTitle + "\" appeared; windows seen:";
        for (const std::string& w : Windows(display, "."))
            gNoMainWindow += "\n  " + w + ": " + TitlesOf(display, w);
        Stop(pid);
    }
    return window;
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
    const std::string window = MainWindowOf(pid, x_.Display());
    ASSERT_FALSE(window.empty()) << gNoMainWindow;
    std::printf(
        "main window after %lld ms\n",
        static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count()));
    EXPECT_NE(ReadFile(dir.file("skravel.prm")).find("Exec=1\r\n"), std::string::npos);
    // No window manager: give the window the keyboard focus, then press the key.
    Press(x_.Display(), window, "F10");
    EXPECT_EQ(EndCode(pid), 0);
    EXPECT_EQ(ReadFile(dir.file("skravel.prm")), kFirstStart);
    EXPECT_EQ(ReadFile(dir.file("skravel.l")), "[Common]\r\npCount=0\r\n");
}

TEST_F(RealProgram, EndedBySigterm) {
    TempDir dir;
    const std::string prm = "[Common]\r\nGCnt=0\r\nExec=0\r\nNmb=42\r\nMode=4\r\n";
    WriteFile(dir.file("skravel.prm"), prm);
    WriteFile(dir.file("skravel.l"), "[Common]\r\npCount=0\r\n");
    const pid_t pid = StartProgram(dir.path(), x_.Display(), runtime_.file("run"));
    const std::string window = MainWindowOf(pid, x_.Display());
    ASSERT_FALSE(window.empty()) << gNoMainWindow;
    ::kill(pid, SIGTERM);
    EXPECT_EQ(EndCode(pid), 0);
    EXPECT_EQ(ReadFile(dir.file("skravel.prm")), prm);
}

// The act prepared with the keyboard alone is on the screen as soon as the input
// dialog has closed (the main window's client area is repainted at once).
TEST_F(RealProgram, ActTypedWithTheKeyboardIsShownAtOnce) {
    if (!Have("import")) GTEST_SKIP() << "ImageMagick's import is not installed";
    TempDir dir;
    const pid_t pid = StartProgram(dir.path(), x_.Display(), runtime_.file("run"));
    const std::string window = MainWindowOf(pid, x_.Display());
    ASSERT_FALSE(window.empty()) << gNoMainWindow;
    const std::string x = "DISPLAY=" + x_.Display() + " xdotool ";
    Press(x_.Display(), window, "F2");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the dialog opens and takes the focus
    // Supplier, contract, (vehicle, row number), grade, gross, (tare), contamination,
    // "Внести строку в таблицу", then "Подготовить для печати".
    Capture(x + "type --delay 10 'OOO Metall' && " + x + "key Tab && " + x + "type 17 && " + x + "key Tab Tab Tab && " +
            x + "type 3A && " + x + "key Tab && " + x + "type 10000 && " + x + "key Tab Tab && " + x + "type 5 && " +
            x + "key Tab Tab Return Tab Return 2>&1");
    const auto end = Clock::now() + std::chrono::seconds(20);
    while (ReadFile(dir.file("skravel.prm")).find("Nmb=2\r\n") == std::string::npos && Clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_NE(ReadFile(dir.file("skravel.prm")).find("Nmb=2\r\n"), std::string::npos) << "no act was prepared";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // The middle of the screen is the act on white paper, not the dark-gray client area.
    const std::string mean =
        Capture("DISPLAY=" + x_.Display() +
                " import -window root -crop 80x30+600+500 -colorspace Gray -format '%[fx:mean]' info: 2>/dev/null");
    EXPECT_GT(std::atof(mean.c_str()), 0.75) << "brightness " << mean;
    Press(x_.Display(), window, "F10");
    EXPECT_EQ(EndCode(pid), 0);
}

namespace {

// Today as an act's date text, "1 января 2027 г. (9:05)" in Windows-1251.
std::string TodaysDateText() {
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    return std::to_string(t.tm_mday) + " " + kMonthGenitive1251[t.tm_mon] + " " + std::to_string(t.tm_year + 1900) +
           " \xE3. (9:05)";
}

// An act file of today of one row ("3A", 10000 kg gross, 2000 kg tare, 1 %) with an
// ASCII supplier.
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
    static const std::string today = TodaysDateText();
    const std::uint32_t date = text(today), supp = text(supplier), grade = text("3A");
    put32(0, static_cast<std::uint32_t>(b.size()));
    put32(4, number);
    put32(8, date);
    put32(12, supp);
    put32(24, 1);
    put32(28, grade);
    put32(32, 10000);
    put32(36, 2000);
    put32(40, 1);
    return b + std::string("_am\0", 4);
}

}  // namespace

// The register window in the real program with the keyboard alone: F4 opens it, the
// search follows the typed text, Enter makes the act found the current one, and F8
// saves exactly that act.
namespace {

// A program folder whose register holds acts 7 ("OOO Metall") and 8 ("Vtormet") of
// today, imported from a._am and b._am by the command line.
void TwoActsImported(TempDir& dir) {
    WriteFile(dir.file("skravel.prm"), "[Common]\r\nGCnt=0\r\nExec=0\r\nNmb=42\r\nMode=4\r\n");
    WriteFile(dir.file("skravel.l"), "[Common]\r\npCount=0\r\n");
    WriteFile(dir.file("a._am"), ActFile(7, "OOO Metall"));
    WriteFile(dir.file("b._am"), ActFile(8, "Vtormet"));
    ASSERT_EQ(
        std::system(
            ("cd '" + dir.path() + "' && '" + ProgramPath() + "' register import a._am b._am >/dev/null").c_str()),
        0);
}

}  // namespace

TEST_F(RealProgram, RegisterWindowFindsAnActAndMakesItCurrent) {
    TempDir dir;
    TwoActsImported(dir);
    ::unlink(dir.file("b._am").c_str());

    const pid_t pid = StartProgram(dir.path(), x_.Display(), runtime_.file("run"));
    const std::string window = MainWindowOf(pid, x_.Display());
    ASSERT_FALSE(window.empty()) << gNoMainWindow;
    const std::string x = "DISPLAY=" + x_.Display() + " xdotool ";
    Press(x_.Display(), window, "F4");
    const std::vector<std::string> list = WaitForWindows(x_.Display(), "^Журнал актов$", 1, std::chrono::seconds(20));
    if (list.empty()) Stop(pid);
    ASSERT_FALSE(list.empty()) << "the register window did not open";
    const std::string registerWindow = list[0];
    // The search field has the keyboard; Enter takes the act found, then F8 saves it
    // under the proposed name akt8._am.
    Capture(x + "windowfocus --sync " + registerWindow + " type --delay 20 vtor 2>&1");
    Capture(x + "key Return 2>&1");
    // The register window goes once the act is the current one.
    const auto closed = Clock::now() + std::chrono::seconds(20);
    while (!Windows(x_.Display(), "^Журнал актов$").empty() && Clock::now() < closed)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Press(x_.Display(), window, "F8");
    const std::vector<std::string> chooser =
        WaitForWindows(x_.Display(), "охранение акта", 1, std::chrono::seconds(20));
    if (chooser.empty()) Stop(pid);
    ASSERT_FALSE(chooser.empty()) << "no save dialog";
    Press(x_.Display(), chooser[0], "Return");
    const auto saved = Clock::now() + std::chrono::seconds(20);
    while (!testutil::FileExists(dir.file("akt8._am")) && Clock::now() < saved)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(ReadFile(dir.file("akt8._am")), ActFile(8, "Vtormet"));
    Press(x_.Display(), window, "F10");
    EXPECT_EQ(EndCode(pid), 0);
}

// An act typed and prepared, then the program killed with SIGKILL: its new supplier,
// vehicle and grade are in the files already (unless the options keep the supplier
// or vehicle out), and so is the next number.
TEST_F(RealProgram, KilledAfterPrepareLosesNoEntry) {
    struct Case {
        const char* mode;
        const char* lists;  // after the kill
    } const cases[] = {
        // The plate B777 typed on a Latin layout is kept as its Cyrillic twin В777.
        {"0", "[Common]\r\npCount=1\r\naCount=1\r\n[Postav]\r\n1=OOO Metall\r\n[Autosp]\r\n1=\xC2" "777\r\n"},
        {"48", "[Common]\r\npCount=0\r\n"},  // NoSaveSuppliers and NoSaveVehicles
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        TempDir dir;
        WriteFile(dir.file("skravel.prm"),
                  std::string("[Common]\r\nGCnt=0\r\nExec=0\r\nNmb=1\r\nMode=") + c.mode + "\r\n");
        WriteFile(dir.file("skravel.l"), "[Common]\r\npCount=0\r\n");
        const pid_t pid = StartProgram(dir.path(), x_.Display(), runtime_.file("run"));
        const std::string window = MainWindowOf(pid, x_.Display());
        ASSERT_FALSE(window.empty()) << gNoMainWindow;
        const std::string x = "DISPLAY=" + x_.Display() + " xdotool ";
        Press(x_.Display(), window, "F2");
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        // Supplier, contract, vehicle, (row number), grade, gross, (tare),
        // contamination, "Внести строку в таблицу", "Подготовить для печати".
        Capture(x + "type --delay 10 'OOO Metall' && " + x + "key Tab && " + x + "type 17 && " + x + "key Tab && " + x +
                "type B777 && " + x + "key Tab Tab && " + x + "type 3A && " + x + "key Tab && " + x + "type 10000 && " +
                x + "key Tab Tab && " + x + "type 5 && " + x + "key Tab Tab Return Tab Return 2>&1");
        // The act is prepared once its number is written and the input dialog has closed.
        const auto end = Clock::now() + std::chrono::seconds(20);
        while ((ReadFile(dir.file("skravel.prm")).find("Nmb=2\r\n") == std::string::npos ||
                !Windows(x_.Display(), "Подготовка документа").empty()) &&
               Clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        // The act is in the register too, its seal in the settings file.
        std::string prm = ReadFile(dir.file("skravel.prm"));
        const std::size_t hash = prm.find("\r\nHash=");
        if (hash != std::string::npos && prm.size() >= hash + 8 + 64 &&
            prm.find_first_not_of("0123456789abcdef", hash + 7) == hash + 7 + 64)
            prm.replace(hash + 7, 64, "<sha-256>");
        EXPECT_EQ(prm, std::string("[Common]\r\nGCnt=1\r\nExec=1\r\nNmb=2\r\nMode=") + c.mode +
                           "\r\n[Register]\r\nHash=<sha-256>\r\nCount=1\r\n[GOST]\r\n1=3A\r\n");
        EXPECT_TRUE(testutil::FileExists(dir.file("skravel.db")));
        EXPECT_EQ(ReadFile(dir.file("skravel.l")), c.lists);
    }
}

// Several copies started at the same moment in one folder: one runs, every other is
// told that the program already runs there and ends, writing nothing; nobody is
// asked DOUBLERUN.
TEST_F(RealProgram, SimultaneousStartsRunOnce) {
    constexpr int kCopies = 6;
    const std::string prm = "[Common]\r\nGCnt=0\r\nExec=0\r\nNmb=42\r\nMode=0\r\n";
    const std::string lists = "[Common]\r\npCount=1\r\n[Postav]\r\n1=P\r\n";
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        TempDir dir;
        WriteFile(dir.file("skravel.prm"), prm);
        WriteFile(dir.file("skravel.l"), lists);
        std::vector<pid_t> pids;
        for (int i = 0; i < kCopies; ++i) pids.push_back(StartProgram(dir.path(), x_.Display(), runtime_.file("run")));
        const std::vector<std::string> told =
            WaitForWindows(x_.Display(), "Программа уже работает", kCopies - 1, std::chrono::seconds(40));
        const std::string window = FindWindow(x_.Display(), std::chrono::seconds(30));
        EXPECT_EQ(told.size(), static_cast<std::size_t>(kCopies - 1));
        EXPECT_FALSE(window.empty());
        EXPECT_EQ(Windows(x_.Display(), "Попытка повторного запуска").size(), 0u);
        EXPECT_EQ(Windows(x_.Display(), kMainTitle).size(), 1u) << "one main window";
        EXPECT_EQ(ReadFile(dir.file("skravel.prm")), "[Common]\r\nGCnt=0\r\nExec=1\r\nNmb=42\r\nMode=0\r\n");
        for (const std::string& notice : told) Press(x_.Display(), notice, "Return");
        // The told copies end by themselves; the one that runs is ended by F10.
        int ended = 0;
        for (pid_t pid : pids) {
            if (WaitFor(pid, std::chrono::seconds(3)) == 0) {
                ++ended;
                continue;
            }
            if (!window.empty()) Press(x_.Display(), window, "F10");
            EXPECT_EQ(WaitFor(pid, std::chrono::seconds(20)), 0);
        }
        EXPECT_EQ(ended, kCopies - 1);
        for (pid_t pid : pids) Stop(pid);
        EXPECT_EQ(ReadFile(dir.file("skravel.prm")), prm);
        EXPECT_EQ(ReadFile(dir.file("skravel.l")), lists);
    }
}

// Under a file-size limit every write fails: the program is not killed by SIGXFSZ,
// the failure is shown once, and the files stay as they were.
TEST_F(RealProgram, FileSizeLimitIsReportedNotFatal) {
    TempDir dir;
    const std::string prm = "[Common]\r\nGCnt=0\r\nExec=0\r\nNmb=42\r\nMode=0\r\n";
    WriteFile(dir.file("skravel.prm"), prm);
    WriteFile(dir.file("skravel.l"), "[Common]\r\npCount=0\r\n");
    const pid_t pid = StartProgram(dir.path(), x_.Display(), runtime_.file("run"), [](const std::string&) {
        const rlimit limit{8, 8};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    const std::vector<std::string> box =
        WaitForWindows(x_.Display(), "Не удалось записать файл skravel.prm", 1, std::chrono::seconds(30));
    ASSERT_EQ(box.size(), 1u) << "the failed write is shown";
    Press(x_.Display(), box[0], "Return");
    const std::string window = FindWindow(x_.Display(), std::chrono::seconds(30));
    ASSERT_FALSE(window.empty());
    Press(x_.Display(), window, "F10");
    EXPECT_EQ(EndCode(pid), 0) << "128: ended by a signal";
    EXPECT_EQ(ReadFile(dir.file("skravel.prm")), prm);
}

// A start folder that was removed, or that may not be read: the start stops with a
// notice, and nothing is written anywhere.
TEST_F(RealProgram, UnusableStartFolderStops) {
    const bool root = ::geteuid() == 0 && Have("setpriv");
    for (const bool removed : {true, false}) {
        SCOPED_TRACE(removed ? "removed" : "unreadable");
        if (!removed && !root) continue;
        TempDir parent;
        const std::string dir = parent.file("office");
        ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
        std::string runtime = runtime_.file("run");
        if (!removed) {
            ASSERT_EQ(::chmod(dir.c_str(), 0333), 0);  // may be entered and written, not listed
            runtime = parent.file("run-nobody");
            ASSERT_EQ(::mkdir(runtime.c_str(), 0700), 0);
            ASSERT_EQ(::chown(runtime.c_str(), 65534, 65534), 0);
        }
        void (*removeFolder)(const std::string&) = [](const std::string& d) { ::rmdir(d.c_str()); };
        const pid_t pid = StartProgram(dir, x_.Display(), runtime, removed ? removeFolder : nullptr, !removed);
        const std::vector<std::string> notice =
            WaitForWindows(x_.Display(), "Папка недоступна", 1, std::chrono::seconds(30));
        EXPECT_EQ(notice.size(), 1u);
        if (!notice.empty()) Press(x_.Display(), notice[0], "Return");
        EXPECT_EQ(EndCode(pid), 0);
        EXPECT_TRUE(Windows(x_.Display(), kMainTitle).empty()) << "the start stopped before any main window";
        if (!removed) {
            ::chmod(dir.c_str(), 0755);
            EXPECT_TRUE(std::filesystem::is_empty(dir));
        }
        const std::vector<std::string> expected =
            removed ? std::vector<std::string>{} : std::vector<std::string>{"office", "run-nobody"};
        EXPECT_EQ(testutil::Entries(parent.path()), expected);
        EXPECT_FALSE(testutil::FileExists("/skravel.prm"));
        EXPECT_FALSE(testutil::FileExists("/skravel.lck"));
    }
}

// With no LANG and LC_ALL=C (a fresh system, an ssh session) the program's windows
// carry their Russian titles, the legacy WM_NAME included.
TEST_F(RealProgram, RussianTitlesInTheCLocale) {
    TempDir dir;
    const pid_t pid = StartProgram(dir.path(), x_.Display(), runtime_.file("run"), nullptr, false, true);
    const std::string window = MainWindowOf(pid, x_.Display());
    ASSERT_FALSE(window.empty()) << gNoMainWindow;
    const std::string title = std::string(kMainTitle) + " металлолома";
    EXPECT_TRUE(LegacyTitleIs(TitlesOf(x_.Display(), window), title)) << TitlesOf(x_.Display(), window);
    Press(x_.Display(), window, "F2");
    const std::vector<std::string> dialog =
        WaitForWindows(x_.Display(), "^Подготовка документа$", 1, std::chrono::seconds(20));
    if (dialog.empty()) Stop(pid);
    ASSERT_FALSE(dialog.empty()) << "the input dialog did not open";
    EXPECT_TRUE(LegacyTitleIs(TitlesOf(x_.Display(), dialog[0]), "Подготовка документа"))
        << TitlesOf(x_.Display(), dialog[0]);
    Press(x_.Display(), dialog[0], "Escape");
    Press(x_.Display(), window, "F10");
    EXPECT_EQ(EndCode(pid), 0);
}

// A toggled option and the chosen printer are in the settings file as soon as they
// are chosen: killed with SIGKILL right after, the program has them at the restart.
TEST_F(RealProgram, KilledAfterChoosingLosesNoChoice) {
    TempDir cups;
    CupsServer server;
    std::string reason;
    ASSERT_TRUE(server.Start(cups.path(), reason, {"Alpha", "Beta"})) << reason;
    TempDir dir;
    WriteFile(dir.file("skravel.prm"), "[Common]\r\nGCnt=1\r\nExec=0\r\nNmb=1\r\nMode=0\r\n[GOST]\r\n1=3A\r\n"
                                       "[Print]\r\nPrinter=Alpha\r\nUsed=30\r\nTime=60000\r\n");
    WriteFile(dir.file("skravel.l"), "[Common]\r\npCount=1\r\n[Postav]\r\n1=OOO Metall\r\n");
    const auto run = [&](const std::function<void(const std::string& window)>& steps) {
        const pid_t pid = StartProgram(dir.path(), x_.Display(), runtime_.file("run"));
        const std::string window = MainWindowOf(pid, x_.Display());
        if (window.empty()) return;
        steps(window);
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    };
    const std::string x = "DISPLAY=" + x_.Display() + " xdotool ";
    const auto waitFor = [&](const std::string& text) {
        const auto end = Clock::now() + std::chrono::seconds(20);
        while (ReadFile(dir.file("skravel.prm")).find(text) == std::string::npos && Clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return ReadFile(dir.file("skravel.prm")).find(text) != std::string::npos;
    };
    bool toggled = false, chosen = false;
    run([&](const std::string& window) {
        // "Настройки", down to "Автоматическая очистка ...", toggled.
        Press(x_.Display(), window, "alt+Cyrillic_en");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        Capture(x + "key Down Down Return 2>&1");
        toggled = waitFor("\r\nMode=2\r\n");
        // An act, so that "Выбор принтера" is available; then the second printer.
        Press(x_.Display(), window, "F2");
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        Capture(x + "type --delay 10 'OOO Metall' && " + x + "key Tab && " + x + "type 17 && " + x + "key Tab && " + x +
                "type B777 && " + x + "key Tab Tab && " + x + "type 3A && " + x + "key Tab && " + x + "type 10000 && " +
                x + "key Tab Tab && " + x + "type 5 && " + x + "key Tab Tab Return Tab Return 2>&1");
        waitFor("\r\nNmb=2\r\n");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        Press(x_.Display(), window, "alt+Cyrillic_o");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        Capture(x + "key Cyrillic_be 2>&1");
        const std::vector<std::string> chooser =
            WaitForWindows(x_.Display(), "^Выбирайте принтер для распечатки акта$", 1, std::chrono::seconds(20));
        if (chooser.empty()) return;
        Press(x_.Display(), chooser[0], "Down Return");
        chosen = waitFor("\r\nPrinter=Beta\r\n");
    });
    const std::string prm = ReadFile(dir.file("skravel.prm"));
    EXPECT_TRUE(toggled) << prm;
    EXPECT_TRUE(chosen) << prm;
    EXPECT_NE(prm.find("[Print]\r\nPrinter=Beta\r\n"), std::string::npos) << prm;
    // The restart, asked DOUBLERUN after the kill ("Продолжить"), has the option on:
    // toggled once more it is off.
    const auto restart = [&](const std::function<void(const std::string& window)>& steps) {
        const pid_t pid = StartProgram(dir.path(), x_.Display(), runtime_.file("run"));
        const std::vector<std::string> question =
            WaitForWindows(x_.Display(), "^Попытка повторного запуска программы$", 1, std::chrono::seconds(30));
        if (!question.empty()) Press(x_.Display(), question[0], "Return");
        const std::string window = MainWindowOf(pid, x_.Display());
        if (window.empty()) return;
        steps(window);
        Press(x_.Display(), window, "F10");
        EXPECT_EQ(EndCode(pid), 0);
    };
    restart([&](const std::string& window) {
        Press(x_.Display(), window, "alt+Cyrillic_en");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        Capture(x + "key Down Down Return 2>&1");
        EXPECT_TRUE(waitFor("\r\nMode=0\r\n")) << ReadFile(dir.file("skravel.prm"));
    });
    EXPECT_NE(ReadFile(dir.file("skravel.prm")).find("Printer=Beta\r\n"), std::string::npos);
}

// Run only by the next test: holds a scratch folder and a private X server and waits
// past its time limit.
TEST(Watchdog, DISABLED_HoldsAndWaits) {
    TempDir dir;
    WriteFile(dir.file("kept"), "x");
    testutil::XDisplay x;
    std::printf("scratch=%s display=%s\n", dir.path().c_str(), x.Display().c_str());
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::seconds(60));
}

// A test that runs out of time ends a little before ctest would kill it and leaves
// no scratch folder, X lock file or socket behind.
TEST(Watchdog, ATestOutOfTimeLeavesNothingBehind) {
    if (!Have("Xvfb") || !Have("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    std::string out;
    const int rc = testutil::RunCommand("SKRAVEL_TEST_TIMEOUT=12 /proc/" + std::to_string(::getpid()) +
                                            "/exe --gtest_also_run_disabled_tests "
                                            "--gtest_filter=Watchdog.DISABLED_HoldsAndWaits 2>&1",
                                        &out);
    EXPECT_NE(rc, 0) << out;
    EXPECT_NE(out.find("ran out of time"), std::string::npos) << out;
    const std::size_t s = out.find("scratch="), d = out.find(" display=:");
    ASSERT_TRUE(s != std::string::npos && d != std::string::npos) << out;
    const std::string scratch = out.substr(s + 8, d - s - 8);
    const std::string number = out.substr(d + 10, out.find('\n', d) - d - 10);
    ASSERT_FALSE(number.empty()) << out;
    EXPECT_FALSE(testutil::FileExists(scratch)) << scratch;
    EXPECT_FALSE(testutil::FileExists("/tmp/.X" + number + "-lock")) << number;
    EXPECT_FALSE(testutil::FileExists("/tmp/.X11-unix/X" + number)) << number;
}

namespace {

// A first start's files with a scale on `port` (a serial device's name).
void WriteScaleSettings(const TempDir& dir, const std::string& port, const std::string& more = {}) {
    WriteFile(dir.file("skravel.prm"), "[Common]\r\nGCnt=0\r\nExec=0\r\nNmb=1\r\nMode=0\r\n[Scale]\r\nPort=" + port +
                                           "\r\nBaud=9600\r\nFrame=8N1\r\nProtocol=auto\r\n" + more);
    WriteFile(dir.file("skravel.l"), "[Common]\r\npCount=0\r\n");
}

}  // namespace

// An act weighed on the scale: the indicator (a simulator on a pseudo-terminal)
// gives the gross and the tare with F9. F9 while the weight moves, on an overload and
// after the line closed is refused with a notice and changes nothing; the line comes
// back by itself. The act is printed (F5) through the private print server, all under
// the window manager openbox, as in an office.
TEST_F(RealProgram, GrossAndTareFromTheScaleWithF9) {
    ASSERT_TRUE(x_.StartWindowManager()) << "openbox did not start";
    TempDir cups;
    CupsServer server;
    std::string reason;
    ASSERT_TRUE(server.Start(cups.path(), reason)) << reason;
    ASSERT_TRUE(server.AddQueue("Scale"));
    TempDir dir;
    // The port's name is a link to the terminal, made once the program runs (no thread
    // of the simulator may run while the test forks); till then the program retries.
    const std::string port = dir.file("ttyScale");
    WriteScaleSettings(dir, port, "[Print]\r\nPrinter=Scale\r\nUsed=30\r\nTime=60000\r\n");
    const pid_t pid = StartProgram(dir.path(), x_.Display(), runtime_.file("run"));
    SimIndicator sim(SimFormat::Text, 20);
    sim.Set({12500, false});
    std::filesystem::create_symlink(sim.OpenPty(), port);
    const std::string window = MainWindowOf(pid, x_.Display());
    ASSERT_FALSE(window.empty()) << "no main window appeared";
    const std::string x = "DISPLAY=" + x_.Display() + " xdotool ";
    Press(x_.Display(), window, "F2");
    ASSERT_FALSE(WaitForWindows(x_.Display(), "Подготовка документа", 1, std::chrono::seconds(20)).empty());
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // the program finds the port
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Supplier, contract, vehicle, (row number), grade; then the gross field.
    Capture(x + "type --delay 10 'OOO Metall' && " + x + "key Tab && " + x + "type 17 && " + x + "key Tab Tab Tab && " +
            x + "type 3A && " + x + "key Tab 2>&1");
    // Each refusal is a notice; Enter closes it and the focus is back in the field.
    const auto refused = [&](const char* why) {
        SCOPED_TRACE(why);
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        Capture(x + "key F9 2>&1");
        const std::vector<std::string> notice = WaitForWindows(x_.Display(), "Вес с весов", 1, std::chrono::seconds(10));
        ASSERT_EQ(notice.size(), 1u);
        Capture(x + "windowfocus --sync " + notice[0] + " key Return 2>&1");
        const auto closed = Clock::now() + std::chrono::seconds(10);
        while (!Windows(x_.Display(), "Вес с весов").empty() && Clock::now() < closed)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    };
    refused("moving");
    sim.Set({12500, false, true});
    refused("overload");
    sim.Set({12340});
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    Capture(x + "key F9 Tab 2>&1");
    // The tare: the cable pulled first, then the port back under its name.
    sim.ClosePty();
    std::this_thread::sleep_for(std::chrono::milliseconds(2000));
    refused("line closed");
    sim.Set({2340});
    const std::string again = sim.OpenPty();
    std::filesystem::remove(port);
    std::filesystem::create_symlink(again, port);
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    // Tare, contamination, "Внести строку в таблицу", "Подготовить для печати".
    Capture(x + "key F9 Tab && " + x + "type 5 && " + x + "key Tab Tab Return Tab Return 2>&1");
    const auto end = Clock::now() + std::chrono::seconds(20);
    while (ReadFile(dir.file("skravel.prm")).find("Nmb=2\r\n") == std::string::npos && Clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_NE(ReadFile(dir.file("skravel.prm")).find("Nmb=2\r\n"), std::string::npos) << "no act was prepared";
    // The act printed (F5) through the private print server: "Готово" (Enter) to the
    // question before the print, and to the print window once the sheet is out.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Press(x_.Display(), window, "F5");
    const std::vector<std::string> ready =
        WaitForWindows(x_.Display(), "Подготовьте принтер", 1, std::chrono::seconds(20));
    if (!ready.empty()) Press(x_.Display(), ready[0], "Return");
    const bool printed = !ready.empty() && server.WaitForOutput("Scale", 30000);
    const std::vector<std::string> progress =
        WaitForWindows(x_.Display(), "Идет распечатка акта", 1, std::chrono::seconds(printed ? 20 : 0));
    if (!progress.empty()) Press(x_.Display(), progress[0], "Return");
    const auto closed = Clock::now() + std::chrono::seconds(10);
    while (!Windows(x_.Display(), "Идет распечатка акта").empty() && Clock::now() < closed)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Press(x_.Display(), window, "F10");
    EXPECT_EQ(EndCode(pid), 0);
    ASSERT_FALSE(ready.empty()) << "no question before the print";
    ASSERT_TRUE(printed) << "the act was not printed";
    std::string sheet;
    ASSERT_EQ(testutil::PdfText(server.OutputOf("Scale"), &sheet), 0);
    // Both copies on the sheet, each with the row's grade, gross, tare, contamination, net.
    const std::regex sheetRow("3A +12340 +2340 +5 +9500");
    EXPECT_EQ(std::distance(std::sregex_iterator(sheet.begin(), sheet.end(), sheetRow), std::sregex_iterator()), 2)
        << sheet;
    EXPECT_NE(sheet.find("OOO Metall"), std::string::npos) << sheet;
    // The weights the act holds, from its register entry.
    const std::string csv = Capture("cd '" + dir.path() + "' && '" + ProgramPath() +
                                    "' register export --from 2000-01-01 --to 2100-12-31 2>&1");
    // Both weights came from the scale: the register says so.
    const std::size_t row = csv.find(";3A;12340;2340;5;");
    ASSERT_NE(row, std::string::npos) << csv;
    const std::string source = ";весы;действует";
    const std::size_t lineEnd = csv.find("\r\n", row);
    ASSERT_NE(lineEnd, std::string::npos);
    EXPECT_EQ(csv.substr(lineEnd - source.size(), source.size()), source) << csv;
    const std::string summary = Capture("cd '" + dir.path() + "' && '" + ProgramPath() +
                                        "' register summary --from 2000-01-01 --to 2100-12-31 2>&1");
    EXPECT_NE(summary.find("Актов с весом, введенным вручную: 0\n"), std::string::npos) << summary;
}

// Two-pass weighing over a restart: the loaded truck weighed with F8 on arrival is
// kept in the register; after the program was ended and started again, choosing the
// vehicle offers its gross (F7), the tare comes from the scale, and the act is made.
TEST_F(RealProgram, TwoPassWeighingOverARestart) {
    TempDir dir;
    const std::string port = dir.file("ttyScale");
    WriteScaleSettings(dir, port);
    const std::string x = "DISPLAY=" + x_.Display() + " xdotool ";
    // One run of the program with the indicator showing kg; no simulator thread runs
    // while the test forks.
    const auto run = [&](std::int64_t kg, const std::function<void(const std::string& window)>& steps) {
        std::filesystem::remove(port);
        const pid_t pid = StartProgram(dir.path(), x_.Display(), runtime_.file("run"));
        SimIndicator sim(SimFormat::FrameChecksum, 20);
        sim.Set({kg});
        std::filesystem::create_symlink(sim.OpenPty(), port);
        const std::string window = MainWindowOf(pid, x_.Display());
        ASSERT_FALSE(window.empty()) << gNoMainWindow;
        Press(x_.Display(), window, "F2");
        ASSERT_FALSE(WaitForWindows(x_.Display(), "Подготовка документа", 1, std::chrono::seconds(20)).empty());
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // the program finds the port
        // Supplier, contract, vehicle (typed on a Latin layout); then the grade.
        Capture(x + "type --delay 10 'OOO Metall' && " + x + "key Tab && " + x + "type 17 && " + x + "key Tab && " + x +
                "type K777MM && " + x + "key Tab Tab && " + x + "type 3A 2>&1");
        steps(window);
        Press(x_.Display(), window, "F10");
        EXPECT_EQ(EndCode(pid), 0);
    };
    run(12340, [&](const std::string&) {
        Capture(x + "key F8 2>&1");
        const std::vector<std::string> notice = WaitForWindows(x_.Display(), "Вес с весов", 1, std::chrono::seconds(10));
        ASSERT_EQ(notice.size(), 1u);
        Capture(x + "windowfocus --sync " + notice[0] + " key Return 2>&1");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        Capture(x + "key Escape 2>&1");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    });
    run(3100, [&](const std::string&) {
        // Gross: the waiting weighing; tare from the scale; contamination; enter; prepare.
        Capture(x + "key Tab F7 Tab F9 Tab && " + x + "type 5 && " + x + "key Tab Tab Return Tab Return 2>&1");
        const auto end = Clock::now() + std::chrono::seconds(20);
        while (ReadFile(dir.file("skravel.prm")).find("Nmb=2\r\n") == std::string::npos && Clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    });
    const std::string csv = Capture("cd '" + dir.path() + "' && '" + ProgramPath() +
                                    "' register export --from 2000-01-01 --to 2100-12-31 2>&1");
    EXPECT_NE(csv.find(";3A;12340;3100;5;"), std::string::npos) << csv;
    EXPECT_NE(csv.find("\xD0\x9A" "777\xD0\x9C\xD0\x9C"), std::string::npos) << csv;  // К777ММ
    // The first weighing and its closing by the act.
    EXPECT_EQ(Capture("sqlite3 '" + dir.file("skravel.db") + "' 'SELECT kind FROM entries WHERE kind >= 8' 2>&1"),
              "8\n9\n");
}

// Two folders naming one shared register, the real program running in each: acts
// prepared in turn in the two programs are numbered in one sequence, and each
// program's register window (F4) finds the other's act, which then saves (F8) under
// its number.
TEST_F(RealProgram, TwoStationsOnOneServerNumberInOneSequenceAndSeeEachOther) {
    PgServer server;
    std::string reason;
    ASSERT_TRUE(server.Start(reason)) << reason;
    const std::string db = server.NewDatabase();
    const std::string program = ProgramPath();
    std::string out;
    ASSERT_EQ(testutil::RunCommand("'" + program + "' register server-init '" + server.ConnInfo(db) + "'", &out), 0)
        << out;
    TempDir dirs[2];
    const char* stations[2] = {"W1", "W2"};
    for (int s = 0; s < 2; ++s) {
        WriteFile(dirs[s].file("skravel.prm"),
                  "[Common]\r\nGCnt=0\r\nExec=0\r\nNmb=1\r\nMode=52\r\n[Register]\r\nServer=" +
                      server.ConnInfo(db, "skravel_station") + "\r\nStation=" + stations[s] + "\r\n");
        WriteFile(dirs[s].file("skravel.l"), "[Common]\r\npCount=0\r\n");
    }
    pid_t pids[2] = {StartProgram(dirs[0].path(), x_.Display(), runtime_.file("run")), -1};
    std::string windows[2] = {MainWindowOf(pids[0], x_.Display()), {}};
    ASSERT_FALSE(windows[0].empty()) << gNoMainWindow;
    pids[1] = StartProgram(dirs[1].path(), x_.Display(), runtime_.file("run"));
    for (const std::string& w : WaitForWindows(x_.Display(), kMainTitle, 2, std::chrono::seconds(30)))
        if (w != windows[0]) windows[1] = w;
    const auto stopAll = [&] {
        for (const pid_t pid : pids) Stop(pid);
    };
    if (windows[1].empty()) stopAll();
    ASSERT_FALSE(windows[1].empty()) << "the second program's window did not appear";
    const std::string x = "DISPLAY=" + x_.Display() + " xdotool ";
    // Alfa 1 in the first, Beta 1 in the second, Alfa 2, Beta 2.
    for (int k = 0; k < 4; ++k) {
        const int s = k % 2;
        const std::string supplier = std::string(s == 0 ? "Alfa " : "Beta ") + std::to_string(k / 2 + 1);
        Press(x_.Display(), windows[s], "F2");
        const std::vector<std::string> input =
            WaitForWindows(x_.Display(), "Подготовка документа", 1, std::chrono::seconds(20));
        if (input.empty()) stopAll();
        ASSERT_FALSE(input.empty()) << "no input dialog for " << supplier;
        Capture(x + "windowfocus --sync " + input[0] + " type --delay 10 '" + supplier + "' && " + x +
                "key Tab Tab Tab Tab && " + x + "type 3A && " + x + "key Tab && " + x + "type 10000 && " + x +
                "key Tab Tab && " + x + "type 5 && " + x + "key Tab Tab Return Tab Return 2>&1");
        const auto end = Clock::now() + std::chrono::seconds(20);
        while ((server.One("SELECT count(*) FROM skravel.entries WHERE kind = 1", db) != std::to_string(k + 1) ||
                !Windows(x_.Display(), "Подготовка документа").empty()) &&
               Clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_EQ(server.One("SELECT count(*) FROM skravel.entries WHERE kind = 1", db), std::to_string(k + 1))
            << supplier;
    }
    // One sequence: each act's number above the one before, whichever station gave it.
    const std::string order = server.One(
        "SELECT string_agg(supplier || ':' || station, ',' ORDER BY number) FROM skravel.entries "
        "WHERE kind = 1",
        db);
    EXPECT_EQ(order, "Alfa 1:W1,Beta 1:W2,Alfa 2:W1,Beta 2:W2");
    // Each window finds the other station's latest act and makes it the current one.
    for (int s = 0; s < 2; ++s) {
        const std::string other = s == 0 ? "Beta 2" : "Alfa 2";
        const std::string number =
            server.One("SELECT number FROM skravel.entries WHERE kind = 1 AND supplier = '" + other + "'", db);
        Press(x_.Display(), windows[s], "F4");
        const std::vector<std::string> list =
            WaitForWindows(x_.Display(), "^Журнал актов$", 1, std::chrono::seconds(20));
        if (list.empty()) stopAll();
        ASSERT_FALSE(list.empty()) << "the register window did not open";
        Capture(x + "windowfocus --sync " + list[0] + " type --delay 20 '" + other + "' 2>&1");
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        Capture(x + "key Return 2>&1");
        const auto closed = Clock::now() + std::chrono::seconds(20);
        while (!Windows(x_.Display(), "^Журнал актов$").empty() && Clock::now() < closed)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        Press(x_.Display(), windows[s], "F8");
        const std::vector<std::string> chooser =
            WaitForWindows(x_.Display(), "охранение акта", 1, std::chrono::seconds(20));
        std::string seen;
        for (const std::string& w : Windows(x_.Display(), ".")) seen += "\n  " + TitlesOf(x_.Display(), w);
        if (chooser.empty()) stopAll();
        ASSERT_FALSE(chooser.empty()) << "no save dialog; windows seen:" << seen;
        Press(x_.Display(), chooser[0], "Return");
        const std::string saved = dirs[s].file("akt" + number + "._am");
        const auto until = Clock::now() + std::chrono::seconds(20);
        while (!testutil::FileExists(saved) && Clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_TRUE(testutil::FileExists(saved)) << other << " in the register window of " << stations[s];
        EXPECT_NE(ReadFile(saved).find(other), std::string::npos);
    }
    for (int s = 0; s < 2; ++s) {
        Press(x_.Display(), windows[s], "F10");
        EXPECT_EQ(EndCode(pids[s]), 0);
    }
}

// Day totals edited with the sqlite3 tool: the real program finds it as it starts,
// makes them again from the entries and says so once; the summary is right again and
// the register verifies. The next start says nothing.
TEST_F(RealProgram, EditedDayTotalsAreMadeAgainAtStartAndToldOnce) {
    TempDir dir;
    TwoActsImported(dir);
    const std::string cd = "cd '" + dir.path() + "' && '" + ProgramPath() + "' register ";
    std::string out;
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    char today[16];
    std::strftime(today, sizeof today, "%Y-%m-%d", &t);
    const std::string summary = cd + "summary --from " + today + " --to " + today;
    std::string before, edited, after;
    ASSERT_EQ(testutil::RunCommand(summary, &before), 0) << before;
    ASSERT_NE(before.find("Актов: 2, "), std::string::npos) << before;
    ASSERT_EQ(testutil::RunCommand("sqlite3 '" + dir.file("skravel.db") + "' 'UPDATE day_totals SET acts = 118'", &out),
              0)
        << out;
    ASSERT_EQ(testutil::RunCommand(summary, &edited), 0) << edited;
    EXPECT_NE(edited.find("Актов: 118, "), std::string::npos) << edited;

    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        const pid_t pid = StartProgram(dir.path(), x_.Display(), runtime_.file("run"));
        if (run == 0) {
            const std::vector<std::string> notice =
                WaitForWindows(x_.Display(), "Журнал актов исправлен", 1, std::chrono::seconds(30));
            if (notice.empty()) Stop(pid);
            ASSERT_FALSE(notice.empty()) << "no notice";
            Press(x_.Display(), notice[0], "Return");
        }
        const std::string window = MainWindowOf(pid, x_.Display());
        ASSERT_FALSE(window.empty()) << gNoMainWindow;
        EXPECT_TRUE(Windows(x_.Display(), "Журнал актов исправлен").empty());
        Press(x_.Display(), window, "F10");
        EXPECT_EQ(EndCode(pid), 0);
        ASSERT_EQ(testutil::RunCommand(summary, &after), 0) << after;
        EXPECT_EQ(after, before);
    }
    EXPECT_EQ(testutil::RunCommand(cd + "verify", &out), 0) << out;
}
