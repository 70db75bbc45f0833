// The real program killed (SIGKILL) at random moments while it records acts in the
// register ("skravel register import"): every run leaves whole entries only, the
// seal in the settings file agrees, and the check passes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "act/act_image.h"
#include "child_process.h"
#include "common/test_util.h"
#include "platform/profile.h"
#include "register/sqlite_register.h"
#include "storage/ini_access.h"

namespace {

using reliability::Child;
using reliability::Clock;
using reliability::MsSince;
using reliability::SkravelPath;
using testutil::TempDir;
using testutil::WriteFile;

constexpr std::uint32_t kActs = 1000;

// The register's check as the program makes it, with the seal of the settings file.
RegisterCheck Check(const std::string& dir, std::int64_t* lastRows) {
    ProfileStore store;
    IniAccess ini;
    ini.store = &store;
    RegisterSealStore seal;
    seal.ini = &ini;
    seal.settingsPath = dir + "/skravel.prm";
    RegisterOpen result;
    std::string error;
    auto reg = SqliteRegister::Open(dir + "/skravel.db", RegisterCreate::Never, seal, &result, &error);
    RegisterCheck check;
    if (!reg) {
        check.result =
            result == RegisterOpen::Missing ? RegisterCheck::Result::Intact : RegisterCheck::Result::Unreadable;
        return check;
    }
    check = reg->Verify();
    // The newest act has all the rows of its image.
    const std::vector<RegisterAct> newest = reg->Query(RegisterFilter{}, 0, 1);
    *lastRows = -1;
    RegisterAct act;
    ActImage image;
    if (!newest.empty() && reg->Fetch(newest[0].entry, &act, &image))
        *lastRows =
            static_cast<std::int64_t>(act.rows.size()) - static_cast<std::int64_t>(ReadU32(image, kImageRowCount));
    return check;
}

TEST(RegisterCrashLoop, EveryKilledRunLeavesWholeEntriesThatVerify) {
    ASSERT_TRUE(std::filesystem::exists(SkravelPath())) << SkravelPath();
    TempDir dir, runtime, files;
    const std::string prm = dir.file("skravel.prm");
    WriteFile(prm, "[Common]\r\nGCnt=0\r\nExec=0\r\nNmb=1\r\nMode=0\r\n");
    // Distinct act files: the five-row act under numbers 1..kActs.
    const std::string golden = testutil::TestData("tests/data/actfile/five_rows.bin");
    std::vector<std::string> args{"register", "import"};
    for (std::uint32_t k = 1; k <= kActs; ++k) {
        std::string bytes = golden;
        for (int i = 0; i < 4; ++i)
            bytes[kImageActNumber + static_cast<std::size_t>(i)] = static_cast<char>(k >> (8 * i));
        args.push_back(files.file("act" + std::to_string(k) + "._am"));
        WriteFile(args.back(), bytes);
    }

    // A clean run on a copy gives the time the whole import takes.
    double fullMs = 0;
    {
        TempDir probe;
        WriteFile(probe.file("skravel.prm"), testutil::ReadFile(prm));
        Child child(probe.path(), runtime.path(), args);
        ASSERT_TRUE(child.WaitFor(120000));
        fullMs = child.Elapsed();
        const int status = child.Wait();
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        std::int64_t rows = 0;
        const RegisterCheck c = Check(probe.path(), &rows);
        ASSERT_EQ(c.result, RegisterCheck::Result::Intact);
        ASSERT_EQ(c.count, kActs);
    }

    std::mt19937 random(20261222);
    const auto loopStart = Clock::now();
    int rounds = 0;
    std::int64_t count = 0;
    while (rounds < 5 || (MsSince(loopStart) < 20000 && rounds < 60 && count < kActs)) {
        ++rounds;
        Child child(dir.path(), runtime.path(), args);
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(
            std::uniform_real_distribution<double>(0, std::min(60.0, fullMs * 0.3))(random)));
        child.Signal(SIGKILL);
        ASSERT_TRUE(child.WaitFor(60000));
        child.Wait();
        std::int64_t rows = 0;
        const RegisterCheck c = Check(dir.path(), &rows);
        ASSERT_EQ(c.result, RegisterCheck::Result::Intact) << "round " << rounds << ", entry " << c.entry;
        ASSERT_GE(c.count, count) << "round " << rounds;
        if (c.count > 0) {
            ASSERT_EQ(rows, 0) << "round " << rounds;
        }
        count = c.count;
    }
    // A last run completes the import: each act exactly once.
    Child child(dir.path(), runtime.path(), args);
    ASSERT_TRUE(child.WaitFor(120000));
    const int status = child.Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::int64_t rows = 0;
    const RegisterCheck c = Check(dir.path(), &rows);
    EXPECT_EQ(c.result, RegisterCheck::Result::Intact);
    EXPECT_EQ(c.count, kActs);
    std::printf("register crash loop: %d rounds, clean import %.0f ms, %lld entries before the last run\n", rounds,
                fullMs, static_cast<long long>(count));
}

}  // namespace
