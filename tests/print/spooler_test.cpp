// The CUPS spooler against the private daemon: listing, opening, defaults, stored
// options, jobs, and servers that are missing or do not answer.
#include <cups/cups.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "common/test_util.h"
#include "print/print_test_env.h"
#include "qt/spooler_cups.h"

namespace {

using testutil::RunCommand;

// Asks libcups directly, on the calling thread's own server setting, so the result is the order a
// plain CUPS client sees and can serve as the expected order for ListQueues.
std::vector<std::string> CupsOrder() {
    cups_dest_t* dests = nullptr;
    const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) {
        // An entry with an instance is a saved variant of a queue (name/instance), so keeping it
        // would put the same queue name in the list twice.
        if (!dests[i].instance) names.push_back(dests[i].name);
    }
    cupsFreeDests(n, dests);
    return names;
}

// How long one call to a server that is missing or never answers may take: about a
// second, as the program promises (its waits are 0.25 s to connect, 0.75 s to answer).
constexpr long kCallBoundMs = 1000;

// Runs the listing on a thread of its own whose libcups is pointed at `server`.
ListStatus ListOn(const std::string& server, std::vector<SpoolerQueue>& queues, long* ms) {
    ListStatus status = ListStatus::Listed;
    // cupsSetServer changes the setting of the calling thread only. Doing it on a short-lived
    // thread leaves the test's main thread pointed at the private daemon for the cases that
    // follow.
    std::thread t([&] {
        cupsSetServer(server.c_str());
        CupsSpooler spooler;
        // The clock starts after the server is set and the spooler is built, so ms covers the
        // listing call alone.
        const auto start = std::chrono::steady_clock::now();
        status = spooler.ListQueues(queues);
        *ms = static_cast<long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
    });
    // The lambda writes status, queues and *ms by reference. The join must come before any of them
    // is read, and before status goes out of scope.
    t.join();
    return status;
}

}  // namespace

TEST(CupsSpooler, NoQueuesIsAnEmptyAnswer) {
    REQUIRE_CUPS();
    ASSERT_TRUE(TestCups()->SetQueues({}));
    CupsSpooler spooler;
    // Starts with a made-up entry, so the empty check below proves that the listing replaces the
    // old contents instead of adding to them.
    std::vector<SpoolerQueue> queues{{"x", "x"}};
    EXPECT_EQ(spooler.ListQueues(queues), ListStatus::Listed);
    EXPECT_TRUE(queues.empty());
}

TEST(CupsSpooler, ListsQueuesInCupsOrderWithTheirWindows1251Names) {
    REQUIRE_CUPS();
    // U+03A9 (Greek Omega) has no Windows-1251 byte: that queue is left out.
    ASSERT_TRUE(TestCups()->SetQueues(
        {"ABC", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xBD\xD1\x82\xD0\xB5\xD1\x80", "A", "\xCE\xA9mega", "AB"}));
    CupsSpooler spooler;
    std::vector<SpoolerQueue> queues;
    ASSERT_EQ(spooler.ListQueues(queues), ListStatus::Listed);
    std::vector<std::string> expected;
    // Five queues exist and one is filtered out here, so both lists must hold four names before
    // they are compared by index.
    for (const std::string& n : CupsOrder()) {
        if (n != "\xCE\xA9mega") expected.push_back(n);
    }
    ASSERT_EQ(queues.size(), 4u);
    ASSERT_EQ(expected.size(), 4u);
    for (std::size_t i = 0; i < queues.size(); ++i) {
        EXPECT_EQ(queues[i].name, expected[i]);
        // The names in plain ASCII have the same bytes in both encodings. The remaining one is
        // Cyrillic: 14 bytes of UTF-8 for seven letters become seven bytes in Windows-1251.
        if (queues[i].name[0] == 'A') {
            EXPECT_EQ(queues[i].name1251, queues[i].name);
        } else {
            EXPECT_EQ(queues[i].name1251, "\xCF\xF0\xE8\xED\xF2\xE5\xF0");  // "Принтер"
        }
    }
}

// Needs no daemon, hence no REQUIRE_CUPS: nothing creates none.sock in the new directory, so
// connecting to it fails.
TEST(CupsSpooler, MissingServerIsUnreachable) {
    testutil::TempDir dir;
    std::vector<SpoolerQueue> queues;
    long ms = 0;
    EXPECT_EQ(ListOn(dir.file("none.sock"), queues, &ms), ListStatus::Unreachable);
    EXPECT_TRUE(queues.empty());
    printf("missing server answered unreachable after %ld ms\n", ms);
    EXPECT_LT(ms, kCallBoundMs);
}

TEST(CupsSpooler, ServerThatNeverAnswersIsUnreachable) {
    // A socket that is listened on but never accepted: connecting succeeds, no
    // answer ever comes.
    testutil::TempDir dir;
    const std::string path = dir.file("silent.sock");
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // With a backlog the kernel completes the connection by itself, without an accept call. The
    // descriptor has to stay open until ListOn returns, otherwise the case would turn into a
    // missing server.
    ASSERT_EQ(listen(fd, 8), 0);
    std::vector<SpoolerQueue> queues;
    long ms = 0;
    EXPECT_EQ(ListOn(path, queues, &ms), ListStatus::Unreachable);
    close(fd);
    printf("silent server answered unreachable after %ld ms\n", ms);
    EXPECT_LT(ms, kCallBoundMs) << "no call to the print server holds the window for more than about a second";
}

TEST(CupsSpooler, OpensQueueAndReadsDriverAndDefaults) {
    REQUIRE_CUPS();
    ASSERT_TRUE(TestCups()->SetQueues({"FP"}));
    CupsSpooler spooler;
    std::string error;
    auto printer = spooler.Open("FP", error);
    ASSERT_TRUE(printer) << error;
    EXPECT_EQ(printer->DriverName(), "Test File PDF");
    const QueueDefaults d = printer->Defaults();
    EXPECT_EQ(d.dpiX, 300u);
    EXPECT_EQ(d.dpiY, 300u);
    // ImageableArea 18 pt from every edge: 6.35 mm.
    EXPECT_EQ(d.marginLeft, 635u);
    // The margins are in hundredths of a millimetre: 18 / 72 * 25.4 = 6.35 mm, giving 635.
    EXPECT_EQ(d.marginTop, 635u);
    EXPECT_EQ(d.marginRight, 635u);
    EXPECT_EQ(d.marginBottom, 635u);

    // Emptied first, so that the text found afterwards can only come from the failed Open.
    error.clear();
    EXPECT_FALSE(spooler.Open("NoSuchQueue", error));
    EXPECT_FALSE(error.empty());
}

TEST(CupsSpooler, StoresA4PortraitKeepingOtherSavedOptionsAndTheDefault) {
    REQUIRE_CUPS();
    ASSERT_TRUE(TestCups()->SetQueues({"FP", "Other"}));
    // Besides saving cpi, lpoptions -d makes Other the user's default. Storing A4 for FP must
    // leave both as they are.
    ASSERT_EQ(RunCommand("lpoptions -d Other -o cpi=12"), 0);
    ASSERT_EQ(QueueOption("Other", "cpi"), "12");
    CupsSpooler spooler;
    std::string error;
    auto printer = spooler.Open("FP", error);
    ASSERT_TRUE(printer) << error;
    // Checked before storing, so that the A4 read back afterwards is known to come from
    // StoreA4Portrait.
    EXPECT_NE(QueueOption("FP", "media"), "A4");
    EXPECT_TRUE(printer->StoreA4Portrait());
    EXPECT_EQ(QueueOption("FP", "media"), "A4");
    EXPECT_EQ(QueueOption("FP", "orientation-requested"), "3");
    EXPECT_EQ(QueueOption("Other", "cpi"), "12");
    cups_dest_t* dests = nullptr;
    const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    // A null name asks for the default destination. The result points into dests, so it is used
    // before the list is freed.
    cups_dest_t* def = cupsGetDest(nullptr, nullptr, n, dests);
    ASSERT_TRUE(def);
    EXPECT_STREQ(def->name, "Other");
    cupsFreeDests(n, dests);
    std::remove((TestHome() + "/.cups/lpoptions").c_str());  // later cases start with no saved options
}

TEST(CupsSpooler, SubmitsPdfJobAndCancels) {
    REQUIRE_CUPS();
    ASSERT_TRUE(TestCups()->SetQueues({"FP", "Held"}));
    const std::string pdf = testutil::ReadFile(testutil::SourcePath("tests/data/print/probe.pdf"));
    ASSERT_FALSE(pdf.empty());
    CupsSpooler spooler;
    std::string error;
    auto printer = spooler.Open("FP", error);
    ASSERT_TRUE(printer) << error;
    const int job = printer->SubmitPdf(pdf, error);
    ASSERT_GT(job, 0) << error;
    // SubmitPdf returns a job number once the job is queued, which can be before it is printed, so
    // the output file is read only after this wait.
    ASSERT_TRUE(TestCups()->WaitForOutput("FP", 10000));
    EXPECT_EQ(testutil::ReadFile(TestCups()->OutputOf("FP")).substr(0, 5), "%PDF-");

    // A paused queue takes the job; it can be cancelled.
    ASSERT_TRUE(TestCups()->Pause("Held"));
    auto held = spooler.Open("Held", error);
    ASSERT_TRUE(held) << error;
    const int heldJob = held->SubmitPdf(pdf, error);
    ASSERT_GT(heldJob, 0) << error;
    // The paused queue keeps the job pending, so it cannot finish before the cancel arrives, as a
    // job on FP might.
    EXPECT_EQ(held->CancelJob(heldJob), CancelResult::Cancelled);
}

TEST(CupsSpooler, RefusedJobGivesCupsText) {
    REQUIRE_CUPS();
    ASSERT_TRUE(TestCups()->SetQueues({"Shut"}));
    ASSERT_TRUE(TestCups()->Reject("Shut"));
    CupsSpooler spooler;
    std::string error;
    // A queue that rejects jobs still opens; the refusal shows only at SubmitPdf, as job number 0
    // with the reason in error.
    auto printer = spooler.Open("Shut", error);
    ASSERT_TRUE(printer) << error;
    EXPECT_EQ(printer->SubmitPdf("%PDF-1.4\n", error), 0);
    EXPECT_NE(error.find("not accepting"), std::string::npos) << error;
}
