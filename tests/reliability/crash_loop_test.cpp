// The real program killed at random moments while it starts and while it writes
// 20,000 suppliers back at exit: the files are always one of their complete
// versions, a killed run leaves the running marker, and the next start asks
// DOUBLERUN and, when cancelled, writes nothing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "common/core_run.h"
#include "common/test_util.h"
#include "platform/profile.h"
#include "program/program.h"
#include "recording_ui.h"
#include "shell/startup.h"

namespace {

using reliability::Child;
using reliability::Clock;
using reliability::MsSince;
using reliability::SkravelPath;
using testutil::ReadFile;
using testutil::TempDir;
using testutil::WriteFile;

constexpr int kSuppliers = 20000;

std::string Supplier(int k) { return "\xCE\xCE\xCE \"Supplier " + std::to_string(k) + "\""; }

// The lists file announces one supplier more than it holds (key 5000 is missing),
// so every run repairs it at exit: all keys from 5000 on are rewritten and key
// 20001 goes.
std::string OriginalLists() {
    std::string s = "[Common]\r\npCount=" + std::to_string(kSuppliers + 1) + "\r\n[Postav]\r\n";
    for (int k = 1; k <= kSuppliers + 1; ++k)
        if (k != 5000) s += std::to_string(k) + "=" + Supplier(k) + "\r\n";
    return s;
}

const std::string kSettings0 = "[Common]\r\nGCnt=0\r\nExec=0\r\nNmb=1\r\nMode=0\r\n";
const std::string kSettings1 = "[Common]\r\nGCnt=0\r\nExec=1\r\nNmb=1\r\nMode=0\r\n";

bool WaitForFile(const std::string& path, const std::string& bytes, Child& child, double ms) {
    const auto t = Clock::now();
    while (MsSince(t) < ms) {
        if (ReadFile(path) == bytes) return true;
        if (child.WaitFor(0)) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

ino_t Inode(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

std::vector<std::string> Leftovers(const std::string& dir) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        // The run lock's file stays by design.
        if (name != "skravel.prm" && name != "skravel.l" && name != "skravel.lck") out.push_back(name);
    }
    return out;
}

// An in-process start on the files as the killed run left them, answered
// "Отменить": true when DOUBLERUN was asked and nothing was written.
bool CancelledStartAsksAndKeepsFiles(const std::string& dir) {
    const std::string settings = ReadFile(dir + "/skravel.prm");
    const std::string lists = ReadFile(dir + "/skravel.l");
    CoreRun run;
    run.clock = FixedClock{{2024, 3, 5, 9, 7}, 10};  // the tick counter moves 10 ms a reading
    run.ui.standing["DOUBLERUN"] = 1;
    const bool cancelled = run.Start(dir) == StartResult::Cancelled;
    return cancelled && run.ui.Count("DOUBLERUN") == 1 && ReadFile(dir + "/skravel.prm") == settings &&
           ReadFile(dir + "/skravel.l") == lists;
}

TEST(CrashLoop, FilesAreAlwaysCompleteAndTheMarkerIsKept) {
    ASSERT_TRUE(std::filesystem::exists(SkravelPath())) << SkravelPath();
    TempDir dir, runtime;
    const std::string prm = dir.file("skravel.prm"), lst = dir.file("skravel.l");
    const std::string original = OriginalLists();

    // One clean run gives the start-up time, the moments at which the shutdown's
    // replacement of the lists file begins (its temporary file appears) and ends
    // (the new file is in place), and the repaired file.
    WriteFile(prm, kSettings0);
    WriteFile(lst, original);
    double startMs = 0, exitMs = 0, writeFromMs = 0, writeToMs = 0;
    std::string repaired;
    {
        Child child(dir.path(), runtime.path());
        ASSERT_TRUE(WaitForFile(prm, kSettings1, child, 60000));
        EXPECT_EQ(ReadFile(lst), original) << "nothing is written to the lists file before the exit";
        startMs = child.Elapsed();
        // Let the main window come up before asking the program to end.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const ino_t before = Inode(lst);
        const auto t = Clock::now();
        child.Signal(SIGTERM);
        while (!child.WaitFor(0) && MsSince(t) < 60000) {
            if (writeFromMs == 0 && !Leftovers(dir.path()).empty()) writeFromMs = MsSince(t);
            if (writeToMs == 0 && Inode(lst) != before) writeToMs = MsSince(t);
        }
        exitMs = MsSince(t);
        if (writeToMs == 0) writeToMs = exitMs;
        if (writeFromMs == 0) writeFromMs = writeToMs * 0.5;
        const int status = child.Wait();
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        repaired = ReadFile(lst);
        EXPECT_EQ(ReadFile(prm), kSettings0);
    }
    // The repaired file holds every supplier of the original, in order.
    {
        ProfileStore store;
        char buffer[256];
        store.Read(lst, "Common", "pCount", buffer, sizeof buffer);
        EXPECT_STREQ(buffer, std::to_string(kSuppliers).c_str());
        for (int k : {1, 4999, 5000, 12345, kSuppliers}) {
            store.Read(lst, "Postav", std::to_string(k), buffer, sizeof buffer);
            EXPECT_EQ(buffer, Supplier(k < 5000 ? k : k + 1).substr(0, 255)) << k;
        }
        store.Read(lst, "Postav", std::to_string(kSuppliers + 1), buffer, sizeof buffer);
        EXPECT_STREQ(buffer, "");
    }
    std::printf("clean run: start-up %.0f ms, shutdown %.0f ms, lists file replaced from %.0f to %.0f ms\n", startMs,
                exitMs, writeFromMs, writeToMs);

    // The kills. Bounded by time; at least a handful of rounds on a slow machine.
    std::mt19937 random(20240305);
    const auto loopStart = Clock::now();
    int rounds = 0, killedInStart = 0, killedInExit = 0, clean = 0, markerLeft = 0, realDoubleRun = 0;
    int leftovers = 0;
    std::uint32_t seen[2] = {};
    while (rounds < 5 || (MsSince(loopStart) < 20000 && rounds < 80)) {
        ++rounds;
        for (const std::string& name : Leftovers(dir.path())) std::filesystem::remove(dir.file(name));
        WriteFile(prm, kSettings0);
        WriteFile(lst, original);
        Child child(dir.path(), runtime.path());
        auto sleepMs = [&](double from, double to) {
            std::this_thread::sleep_for(
                std::chrono::duration<double, std::milli>(std::uniform_real_distribution<double>(from, to)(random)));
        };
        const int kind = static_cast<int>(random() % 4);
        if (kind == 0) {
            // SIGKILL somewhere in the start-up.
            sleepMs(0, startMs * 1.2);
            child.Signal(SIGKILL);
            ++killedInStart;
        } else if (kind == 1 || kind == 3) {
            // SIGTERM (the normal shutdown) once started, then SIGKILL: around the
            // replacement of the lists file, or anywhere in the shutdown.
            WaitForFile(prm, kSettings1, child, 60000);
            sleepMs(0, 50);
            child.Signal(SIGTERM);
            if (kind == 1) sleepMs(std::max(0.0, writeFromMs - 1.5), writeToMs + 0.5);
            else sleepMs(0, exitMs * 1.2);
            child.Signal(SIGKILL);
            ++killedInExit;
        } else {
            // SIGTERM somewhere in the start-up, and no SIGKILL.
            sleepMs(0, startMs * 1.2);
            child.Signal(SIGTERM);
            ++clean;
        }
        ASSERT_TRUE(child.WaitFor(60000));
        const int status = child.Wait();
        // A termination request ends the run normally, unless it came before the
        // program could take it (then it is killed by it, as any program is).
        if (kind == 2) {
            EXPECT_TRUE((WIFEXITED(status) && WEXITSTATUS(status) == 0) ||
                        (WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM))
                << status;
        }

        const std::string settings = ReadFile(prm), lists = ReadFile(lst);
        ASSERT_TRUE(settings == kSettings0 || settings == kSettings1) << "torn settings file, round " << rounds;
        ASSERT_TRUE(lists == original || lists == repaired)
            << "torn lists file, round " << rounds << ", " << lists.size() << " bytes";
        ++seen[lists == original ? 0 : 1];
        // The lists file is written only while the marker is set.
        if (lists != original) {
            EXPECT_TRUE(settings == kSettings1 || lists == repaired);
        }
        leftovers += static_cast<int>(Leftovers(dir.path()).size());

        if (settings == kSettings1) {
            ++markerLeft;
            EXPECT_TRUE(CancelledStartAsksAndKeepsFiles(dir.path())) << "round " << rounds;
            // Now and then the real program too: it waits in DOUBLERUN, writing
            // nothing, and a termination request cancels the start.
            if (realDoubleRun < 2) {
                ++realDoubleRun;
                Child second(dir.path(), runtime.path());
                EXPECT_FALSE(second.WaitFor(std::max(1000.0, startMs * 2)));
                EXPECT_EQ(ReadFile(prm), settings);
                EXPECT_EQ(ReadFile(lst), lists);
                second.Signal(SIGTERM);
                ASSERT_TRUE(second.WaitFor(60000));
                const int s2 = second.Wait();
                EXPECT_TRUE(WIFEXITED(s2) && WEXITSTATUS(s2) == 0) << s2;
                EXPECT_EQ(ReadFile(prm), settings);
                EXPECT_EQ(ReadFile(lst), lists);
            }
        } else if (kind != 2) {
            // A killed run that left the marker clear must have finished its shutdown
            // or never set the marker.
            EXPECT_TRUE(lists == repaired || lists == original) << "round " << rounds;
        }
    }
    std::printf(
        "rounds %d: killed in start-up %d, killed in shutdown %d, clean %d; marker left %d; "
        "lists original/repaired %u/%u; temporary files left behind %d\n",
        rounds, killedInStart, killedInExit, clean, markerLeft, seen[0], seen[1], leftovers);
}

}  // namespace
