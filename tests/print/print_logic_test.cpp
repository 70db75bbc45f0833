// The printer list, the choice, the write-back and the print command's rules, on the
// private CUPS daemon with the injected clock and a scripted operator.
#include <cups/cups.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "print/print.h"
#include "print/print_fixture.h"
#include "print/print_test_env.h"
#include "qt/print_page_qt.h"
#include "qt/spooler_cups.h"
#include "register/register_fixture.h"
#include "register/sqlite_register.h"
#include "resources/ids.h"

namespace {

// A stored choice whose values differ from the initial 30 and 600000, so a test can tell a kept
// setting from one that was reset.
constexpr const char* kStored2 = "[Print]\r\nPrinter=BB\r\nUsed=7\r\nTime=45000\r\n";

// Adds the real spooler and page maker to the fixture. The counting wrapper holds a reference to
// cups, so cups must stay declared before it. Tests that must not reach a printer, or that bring
// their own spooler, use PrintFixture directly.
struct PrintSetup : PrintFixture {
    CupsSpooler cups;
    CountingSpooler spooler{cups};
    PrintPageMakerQt pages;
    explicit PrintSetup(const std::string& settings = "") : PrintFixture(settings) {
        p.platform.spooler = &spooler;
        p.platform.pageMaker = &pages;
    }
};

// Counts the jobs of all users on a queue; which is one of the CUPS_WHICHJOBS values, and a
// negative state accepts every state. When the query fails, n is negative, the loop does not run
// and the result is 0, the same as for an empty queue.
int JobsOn(const char* queue, int which, int state = -1) {
    cups_job_t* jobs = nullptr;
    const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue, 0, which);
    int count = 0;
    for (int i = 0; i < n; ++i) {
        if (state < 0 || jobs[i].state == state) ++count;
    }
    cupsFreeJobs(n, jobs);
    return count;
}

}  // namespace

// A successful listing without queues means that the stored printer is gone. kSavePrinter together
// with index 0 makes the write-back remove the Printer key, while Used and Time stay in the file
// because their own flags are not set.
TEST(PrinterList, NoQueuesMarksThePrinterKeyOnly) {
    REQUIRE_CUPS();
    ASSERT_TRUE(TestCups()->SetQueues({}));
    PrintSetup f(kStored2);
    LoadPrinterList(f.p);
    EXPECT_EQ(f.p.shell.printerList.block, nullptr);
    EXPECT_EQ(f.p.shell.printerList.count, 0u);
    EXPECT_EQ(f.p.print.settings.printFlags, kSavePrinter);
    EXPECT_EQ(f.p.print.settings.printerIndex, 0u);
    WritePrintSettings(f.p);
    EXPECT_EQ(f.Settings(), "[Print]\r\nUsed=7\r\nTime=45000\r\n");
}

TEST(PrinterList, ExactBlockInCupsOrder) {
    REQUIRE_CUPS();
    ASSERT_TRUE(TestCups()->SetQueues({"CCC", "A", "BB"}));
    PrintSetup f;
    LoadPrinterList(f.p);
    const StringList& list = f.p.shell.printerList;
    // Each name counts its terminating zero, hence 2, 3 and 4 bytes, and each entry takes another
    // 4 bytes.
    EXPECT_EQ(list.capacity, 24u);  // (2 + 3 + 4) + 3 * 4 = 21, rounded up
    ASSERT_EQ(list.count, 3u);
    // The spooler is asked again for the order, since the list must follow CUPS and not the order
    // in which the test created the queues. The shown name and the queue name are kept side by
    // side under the same index.
    std::vector<SpoolerQueue> order;
    ASSERT_EQ(f.cups.ListQueues(order), ListStatus::Listed);
    ASSERT_EQ(order.size(), 3u);
    for (std::uint32_t i = 0; i < 3; ++i) {
        EXPECT_STREQ(list.At(i), order[i].name1251.c_str());
        EXPECT_EQ(f.p.print.queueNames[i], order[i].name);
    }
    EXPECT_EQ(f.p.print.settings.printFlags, 0);  // no Printer key: nothing marked
}

TEST(PrinterList, StoredPrinterFoundMissingOrDifferingInCase) {
    REQUIRE_CUPS();
    ASSERT_TRUE(TestCups()->SetQueues({"A", "BB", "CCC"}));
    // A printer that is missing, or that matches only when case is ignored, leaves count and time
    // at 0 although the file has both. The last row shows how numbers are read: 70000 is cut to 16
    // bits, 70000 - 65536 = 4464, and 12x is read as 12 up to the first character that is no
    // digit.
    struct Case {
        const char* settings;
        bool found;
        std::uint16_t learn;
        std::uint32_t timeout;
    } cases[] = {
        {kStored2, true, 7, 45000},
        {"[Print]\r\nPrinter=Gone\r\nUsed=7\r\nTime=45000\r\n", false, 0, 0},
        {"[Print]\r\nPrinter=bb\r\nUsed=7\r\nTime=45000\r\n", false, 0, 0},
        {"[Print]\r\nPrinter=BB\r\nUsed=70000\r\nTime=12x\r\n", true, 4464, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        PrintSetup f(c.settings);
        LoadPrinterList(f.p);
        const PrintSettings& s = f.p.print.settings;
        EXPECT_EQ(s.learnCount, c.learn);
        EXPECT_EQ(s.timeoutMs, c.timeout);
        if (c.found) {
            // The list is searched for the expected position because CUPS decides the order. The
            // result is counted from 1, as 0 stands for no printer.
            std::uint32_t at = 0;
            Find(f.p.shell.printerList, "BB", at);
            EXPECT_EQ(s.printerIndex, at);
            EXPECT_STREQ(s.printerName, "BB");
            EXPECT_EQ(s.printFlags, 0);
            WritePrintSettings(f.p);
            // This holds for the last row too: the odd 70000 and 12x stay in the file as they
            // were, because reading them sets no save flag.
            EXPECT_EQ(f.Settings(), c.settings);  // nothing changed, nothing written
        } else {
            EXPECT_EQ(s.printerIndex, 0u);
            EXPECT_EQ(s.printerName, nullptr);
            EXPECT_EQ(s.printFlags, kSavePrinter);
            WritePrintSettings(f.p);
            EXPECT_EQ(f.Settings(), "[Print]\r\nUsed=7\r\nTime=45000\r\n");  // key removed
        }
    }
}

// A failed listing must not be taken for an empty one: without an answer from the server nothing
// is marked, and the write-back leaves the file byte for byte as it was.
TEST(PrinterList, UnreachableServerKeepsTheStoredChoice) {
    PrintFixture f(kStored2);
    std::thread t([&] {
        // libcups keeps the server name per thread, so the dead socket set here does not reach the
        // tests that run later on the main thread.
        cupsSetServer(f.dir.file("none.sock").c_str());
        CupsSpooler spooler;
        f.p.platform.spooler = &spooler;
        LoadPrinterList(f.p);
        // The spooler lives on this thread's stack, so the program must not keep a pointer to it
        // after the thread ends.
        f.p.platform.spooler = nullptr;
    });
    t.join();
    EXPECT_EQ(f.p.shell.printerList.count, 0u);
    EXPECT_EQ(f.p.print.settings.printFlags, 0);
    WritePrintSettings(f.p);
    EXPECT_EQ(f.Settings(), kStored2);
}

TEST(ChoosePrinter, ChoiceRules) {
    REQUIRE_CUPS();
    ASSERT_TRUE(TestCups()->SetQueues({"A", "BB", "CCC"}));
    struct Case {
        const char* name;
        std::uint32_t index;  // chosen before
        std::uint32_t timeout;
        std::uint16_t learn;
        std::uint8_t flags;
        int button;     // 1 "Выбрано", 2 "Отмена"
        int selection;  // line selected when the button is pressed (-1: none)
        int preselected;
        std::uint32_t wantIndex, wantTimeout;
        std::uint16_t wantLearn;
        std::uint8_t wantFlags;
    } cases[] = {
        {"first choice", 0, 0, 0, 0, 1, 0, 0, 1, 600000, 30, kSavePrinter | kSaveTime | kSaveUsed},
        {"same again", 2, 1234, 5, kDeviceReady | kPrinterConfirmed, 1, 1, 1, 2, 1234, 5,
         kDeviceReady | kPrinterConfirmed},
        {"cancelled", 2, 1234, 5, kSaveUsed, 2, 0, 1, 2, 1234, 5, kSaveUsed},
        {"no line selected", 2, 1234, 5, 0, 1, -1, 1, 2, 1234, 5, 0},
        {"other, already initial", 1, 600000, 30, kDeviceReady | kPrinterConfirmed | kSaveTime, 1, 2, 0, 3, 600000, 30,
         kSavePrinter | kSaveTime},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrintSetup f;
        LoadPrinterList(f.p);
        PrintSettings& s = f.p.print.settings;
        s.printerIndex = c.index;
        // printerName points into the list's own block, so it has to come from the list loaded for
        // this case.
        s.printerName = c.index ? f.p.shell.printerList.At(c.index - 1) : nullptr;
        s.timeoutMs = c.timeout;
        s.learnCount = c.learn;
        s.printFlags = c.flags;
        f.ui.clicks["PSELECT"] = {c.button};
        f.ui.listSelection["PSELECT"] = c.selection;
        ChoosePrinter(f.p);
        // This is the selection left by Init, before the script moved it to the case's line.
        EXPECT_EQ(f.ui.lastSelection, c.preselected);
        ASSERT_EQ(f.ui.lastItems.size(), 3u);
        EXPECT_EQ(s.printerIndex, c.wantIndex);
        // Compares addresses, not text: the name must be the list's entry itself and not a copy.
        EXPECT_EQ(s.printerName, c.wantIndex ? f.p.shell.printerList.At(c.wantIndex - 1) : nullptr);
        EXPECT_EQ(s.timeoutMs, c.wantTimeout);
        EXPECT_EQ(s.learnCount, c.wantLearn);
        EXPECT_EQ(s.printFlags, c.wantFlags);
    }
}

TEST(ChoosePrinter, WritesTheNewChoiceAtExit) {
    REQUIRE_CUPS();
    ASSERT_TRUE(TestCups()->SetQueues({"A", "BB"}));
    PrintSetup f(kStored2);
    LoadPrinterList(f.p);
    f.ui.listSelection["PSELECT"] = 0;
    ChoosePrinter(f.p);
    WritePrintSettings(f.p);
    const std::string first = f.p.shell.printerList.At(0);
    EXPECT_EQ(f.Settings(), "[Print]\r\nPrinter=" + first + "\r\nUsed=30\r\nTime=600000\r\n");
}

// While the count is above 0, each print lowers it and averages limit and elapsed time: (600000 +
// 20000) / 2 = 310000, and 3001 / 2 is cut to 1500. The print that ends learning gives 2400, more
// than the plain average of 2000. At count 0 the limit only shrinks: 1000 gives (2400 + 1000 +
// 500) / 2 = 1950, while 1900, just 500 below the limit, changes nothing.
TEST(Timing, Rules) {
    struct Case {
        std::uint16_t learn;
        std::uint32_t timeout, elapsed;
        std::uint16_t wantLearn;
        std::uint32_t wantTimeout;
        std::uint8_t wantFlags;
    } cases[] = {
        {1, 1000, 3000, 0, 2400, kSaveUsed | kSaveTime},
        {30, 600000, 20000, 29, 310000, kSaveUsed | kSaveTime},
        {5, 2000, 1001, 4, 1500, kSaveUsed | kSaveTime},
        {0, 2400, 1000, 0, 1950, kSaveTime},
        {0, 2400, 1900, 0, 2400, 0},
        {0, 2400, 2400, 0, 2400, 0},
        // Unsigned 32-bit: the sums lose their carry.
        {2, 0xFFFFFFFFu, 3, 1, 1, kSaveUsed | kSaveTime},
        {0, 0xFFFFFFFFu, 0xFFFFFF00u, 0, 121, kSaveTime},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.learn << " " << c.timeout << " " << c.elapsed);
        PrintSettings s;
        s.learnCount = c.learn;
        s.timeoutMs = c.timeout;
        ApplyTiming(s, c.elapsed);
        EXPECT_EQ(s.learnCount, c.wantLearn);
        EXPECT_EQ(s.timeoutMs, c.wantTimeout);
        EXPECT_EQ(s.printFlags, c.wantFlags);
    }
}

// Prints on a file queue through the whole command, the progress window answered at
// a scripted time: the timing table of the learning and steady phases.
TEST(PrintAct, TimingThroughThePrintCommand) {
    REQUIRE_CUPS();
    ASSERT_TRUE(TestCups()->SetQueues({"T"}));
    // Paused: each job stays with the spooler, so a cancel always comes before the
    // job has ended (a fast file queue could otherwise finish it first).
    ASSERT_TRUE(TestCups()->Pause("T"));
    // The first five rows repeat values from the Timing test, now produced by the clock and the
    // progress window instead of being passed in. The rest cover what only the whole command can
    // show: closing by itself, a very long learning print and a cancel.
    struct Case {
        std::uint16_t learn;
        std::uint32_t timeout;
        int answer;  // kProgressNone: the window is left to close by itself
        std::uint32_t at;
        std::uint16_t wantLearn;
        std::uint32_t wantTimeout;
        std::uint8_t wantSave;
        std::uint32_t wantElapsed;
    } cases[] = {
        {1, 1000, kProgressDone, 3000, 0, 2400, kSaveUsed | kSaveTime, 3000},
        {30, 600000, kProgressDone, 20000, 29, 310000, kSaveUsed | kSaveTime, 20000},
        {5, 2000, kProgressDone, 1001, 4, 1500, kSaveUsed | kSaveTime, 1001},
        {0, 2400, kProgressDone, 1000, 0, 1950, kSaveTime, 1000},
        {0, 2400, kProgressDone, 1900, 0, 2400, 0, 1900},
        {0, 2400, kProgressNone, 0, 0, 2400, 0, 2400},
        {0, 0, kProgressNone, 0, 0, 0, 0, 0},  // no stored Time: closes on the first pass
        // Learning never closes by itself, however long the print takes.
        {3, 2000, kProgressDone, 3600000, 2, 1801000, kSaveUsed | kSaveTime, 3600000},
        // Cancelled: nothing of the timing changes.
        {30, 600000, kProgressCancelled, 5000, 30, 600000, 0, 0},
        {0, 2400, kProgressCancelled, 100, 0, 2400, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.learn << " " << c.timeout << " " << c.answer << "@" << c.at);
        PrintSetup f("[Print]\r\nPrinter=T\r\n");
        LoadPrinterList(f.p);
        ASSERT_EQ(f.p.print.settings.printerIndex, 1u);
        PrintSettings& s = f.p.print.settings;
        // Set after loading, because the settings text holds only the printer; its own count and
        // time would be 0.
        s.learnCount = c.learn;
        s.timeoutMs = c.timeout;
        // The wrap comes after 4096 ms. An answer at 20000 leaves the counter at 15904, and only
        // an unsigned difference from the start gives 20000 again.
        f.clock.ms = 0xFFFFF000u;  // the tick counter wraps during the print
        f.progress.answer = c.answer;
        f.progress.answerAtMs = c.at;
        PrintAct(f.p);
        EXPECT_EQ(f.ui.shown, std::vector<std::string>{"SETPRINTER"});
        EXPECT_EQ(f.progress.opened, 1);
        EXPECT_EQ(f.progress.closed, 1);
        // Must be cleared on every way out, the cancelled one included.
        EXPECT_FALSE(f.p.print.printing);
        EXPECT_EQ(s.learnCount, c.wantLearn);
        EXPECT_EQ(s.timeoutMs, c.wantTimeout);
        EXPECT_EQ(s.printFlags & (kSaveUsed | kSaveTime), c.wantSave);
        // The ready and confirmed flags survive a cancel, so the next print needs neither the
        // driver step nor the question.
        EXPECT_EQ(s.printFlags & (kDeviceReady | kPrinterConfirmed), kDeviceReady | kPrinterConfirmed);
        // A window that closes by itself counts as success, just as the operator's answer does.
        EXPECT_EQ(f.p.print.progressResult, c.answer == kProgressCancelled ? -1 : 1);
        if (c.answer != kProgressCancelled) {
            EXPECT_EQ(f.p.print.elapsedMs, c.wantElapsed);
        }
        // A learning print has to wait once and without a limit; any limit would let the window
        // close before the real duration is known.
        if (c.learn != 0) {
            EXPECT_EQ(f.progress.waits, std::vector<std::uint32_t>{kWaitForever});
        }
    }
}

TEST(PrintAct, NoPrinterChosen) {
    // Neither a spooler nor a page maker is set, so the command has to stop at the message before
    // it needs one.
    PrintFixture f;
    PrintAct(f.p);
    EXPECT_EQ(f.ui.shown, std::vector<std::string>{"NOPSELECTED"});
    EXPECT_EQ(f.progress.opened, 0);
}

TEST(PrintAct, DeclinedThenRepeatedThenSecondPrintWithoutDriverStep) {
    REQUIRE_CUPS();
    ASSERT_TRUE(TestCups()->SetQueues({"D"}));
    PrintSetup f("[Print]\r\nPrinter=D\r\nUsed=30\r\nTime=600000\r\n");
    LoadPrinterList(f.p);
    // The first print is declined and the second accepted. The third must not ask at all, which
    // the unchanged number of shown dialogs proves.
    f.ui.clicks["SETPRINTER"] = {2, 1};
    f.progress.answer = kProgressDone;
    f.progress.answerAtMs = 4000;

    PrintAct(f.p);  // declined: nothing printed, nothing learned
    EXPECT_EQ(f.ui.shown, std::vector<std::string>{"SETPRINTER"});
    EXPECT_EQ(f.spooler.opens, 1);  // the driver step only
    EXPECT_EQ(f.progress.opened, 0);
    // Without the ready and confirmed flags the next print starts over, even though the driver
    // name is already filled in.
    EXPECT_EQ(f.p.print.settings.printFlags, 0);
    EXPECT_STREQ(f.p.print.settings.driverName, "Test File PDF");

    PrintAct(f.p);  // the driver step and the question again
    EXPECT_EQ(f.ui.shown, (std::vector<std::string>{"SETPRINTER", "SETPRINTER"}));
    // Two more openings, one for the driver step and one for the job; the third print adds only
    // the one for its job.
    EXPECT_EQ(f.spooler.opens, 3);
    EXPECT_EQ(f.progress.opened, 1);
    EXPECT_EQ(f.p.print.settings.learnCount, 29);

    PrintAct(f.p);  // ready: no driver step, no question
    EXPECT_EQ(f.ui.shown.size(), 2u);
    EXPECT_EQ(f.spooler.opens, 4);
    EXPECT_EQ(f.progress.opened, 2);
    EXPECT_EQ(f.p.print.settings.learnCount, 28);
    // The checks above rest on the scripted answer; this one shows that the queue really produced
    // output.
    ASSERT_TRUE(TestCups()->WaitForOutput("D", 10000));
}

TEST(PrintAct, CancelAbortsTheSubmittedJob) {
    REQUIRE_CUPS();
    ASSERT_TRUE(TestCups()->SetQueues({"P"}));
    ASSERT_TRUE(TestCups()->Pause("P"));  // a paused queue takes the job and keeps it
    PrintSetup f("[Print]\r\nPrinter=P\r\nUsed=30\r\nTime=600000\r\n");
    LoadPrinterList(f.p);
    f.progress.answer = kProgressCancelled;
    f.progress.answerAtMs = 5000;
    int pendingWhileOpen = -1;
    // Wait calls this before it hands out the scripted answer, so the count is taken before the
    // program learns of the cancel.
    f.progress.onWait = [&] { pendingWhileOpen = JobsOn("P", CUPS_WHICHJOBS_ACTIVE); };
    PrintAct(f.p);
    EXPECT_EQ(pendingWhileOpen, 1);  // the job was with the spooler while the window was open
    EXPECT_EQ(JobsOn("P", CUPS_WHICHJOBS_ACTIVE), 0);
    // A job can also leave the active list by finishing, so its final state is checked as well.
    EXPECT_EQ(JobsOn("P", CUPS_WHICHJOBS_ALL, IPP_JSTATE_CANCELED), 1);
    EXPECT_EQ(f.p.print.settings.learnCount, 30);
    EXPECT_EQ(f.p.print.settings.timeoutMs, 600000u);
    EXPECT_EQ(f.p.print.settings.printFlags & 0x07, 0);
}

TEST(PrintAct, RefusedJobIsReportedAndChangesNothing) {
    REQUIRE_CUPS();
    ASSERT_TRUE(TestCups()->SetQueues({"R", "Gone"}));
    ASSERT_TRUE(TestCups()->Reject("R"));
    PrintSetup f("[Print]\r\nPrinter=R\r\nUsed=30\r\nTime=600000\r\n");
    LoadPrinterList(f.p);
    PrintAct(f.p);
    // The driver step and the question succeed on a queue that rejects jobs; the refusal shows
    // only when the job is sent, after the progress window has opened. That window must be closed
    // again.
    EXPECT_EQ(f.ui.shown, (std::vector<std::string>{"SETPRINTER", "PRINTFAIL"}));
    EXPECT_EQ(f.progress.opened, 1);
    EXPECT_EQ(f.progress.closed, 1);
    EXPECT_FALSE(f.p.print.printing);
    // Each dialog replaces the recorded texts, so these belong to PRINTFAIL, the last one shown.
    EXPECT_EQ(f.ui.lastTexts[kFailQueueText], "R");
    EXPECT_NE(f.ui.lastTexts[kFailErrorText].find("not accepting"), std::string::npos)
        << f.ui.lastTexts[kFailErrorText];
    EXPECT_EQ(f.p.print.settings.learnCount, 30);
    EXPECT_EQ(f.p.print.settings.printFlags & 0x07, 0);

    // A queue removed after start-up cannot be opened: told the same way.
    PrintSetup g("[Print]\r\nPrinter=Gone\r\n");
    LoadPrinterList(g.p);
    // Removed after the list was loaded, so the program still has it as a valid choice.
    ASSERT_TRUE(TestCups()->RemoveQueue("Gone"));
    PrintAct(g.p);
    // Opening fails in the driver step already, so neither the question nor the progress window
    // appears.
    EXPECT_EQ(g.ui.shown, std::vector<std::string>{"PRINTFAIL"});
    EXPECT_EQ(g.ui.lastTexts[kFailQueueText], "Gone");
    EXPECT_FALSE(g.ui.lastTexts[kFailErrorText].empty());
    EXPECT_EQ(g.progress.opened, 0);
    EXPECT_EQ(g.p.print.settings.printFlags, 0);
}

// More queues than the old 720-byte listing held and than 8 bits can number: all are
// listed, and the 260th can be chosen, stored and restored. A daemon of its own knows
// the queues from its start; libcups is pointed at it on a thread of its own.
TEST(PrinterList, ManyQueuesAllListedAndChoosable) {
    REQUIRE_CUPS();
    std::vector<std::string> names;
    // Names run from Q1000 to Q1259, all of the same length, so sorting them as text keeps their
    // numeric order.
    for (int i = 0; i < 260; ++i) {
        std::string name = std::to_string(1000 + i);
        name.insert(name.begin(), 'Q');
        names.push_back(name);
    }
    testutil::TempDir dir;
    CupsServer many;
    std::string reason;
    ASSERT_TRUE(many.Start(dir.path(), reason, names, false)) << reason;
    std::thread t([&] {
        cupsSetServer(many.Socket().c_str());
        CupsSpooler spooler;
        PrintFixture f;
        f.p.platform.spooler = &spooler;
        LoadPrinterList(f.p);
        // A failed ASSERT leaves only this lambda; the thread still ends and is joined below.
        ASSERT_EQ(f.p.shell.printerList.count, 260u);
        const std::string last = f.p.shell.printerList.At(259);
        f.ui.listSelection["PSELECT"] = 259;
        ChoosePrinter(f.p);
        // An index cut to 8 bits would give 260 - 256 = 4 here.
        EXPECT_EQ(f.p.print.settings.printerIndex, 260u);
        EXPECT_EQ(f.p.print.settings.printerName, f.p.shell.printerList.At(259));
        WritePrintSettings(f.p);
        // A second program starts from the text the first one wrote, so the choice comes back
        // through the settings file and not through shared memory.
        PrintFixture g(f.Settings());
        g.p.platform.spooler = &spooler;
        LoadPrinterList(g.p);
        EXPECT_EQ(g.p.print.settings.printerIndex, 260u);
        EXPECT_STREQ(g.p.print.settings.printerName, last.c_str());
        EXPECT_EQ(g.p.print.settings.learnCount, 30);
    });
    // The thread uses the daemon's socket, so it has to finish before the daemon goes out of
    // scope.
    t.join();
}

// Each print of the act is recorded: as sent the moment the print server accepts it
// (before the print window ends, so that a run that dies meanwhile keeps it), then
// completed with its queue or cancelled; failed with the spooler's reason.
TEST(PrintAct, EachPrintIsRecordedInTheRegister) {
    REQUIRE_CUPS();
    ASSERT_TRUE(TestCups()->SetQueues({"D", "P", "R"}));
    ASSERT_TRUE(TestCups()->Pause("P"));
    ASSERT_TRUE(TestCups()->Reject("R"));
    testutil::TempDir dir;
    std::unique_ptr<SqliteRegister> reg =
        SqliteRegister::Open(dir.file("skravel.db"), RegisterCreate::Now, RegisterSealStore{}, nullptr, nullptr);
    ASSERT_NE(reg, nullptr);
    // The act goes into the register before it is printed. This is entry 1, which the query below
    // leaves out.
    ASSERT_TRUE(reg->RecordAct(RegisterEntryKind::Prepared, FixedActImage(), "", {2006, 3, 3, 9, 5}, ""));
    // One queue for each outcome: D prints, the paused P holds its job until the cancel, and R
    // refuses it. All three prints write to the same register.
    const struct {
        const char* queue;
        int answer;
    } prints[] = {{"D", kProgressDone}, {"P", kProgressCancelled}, {"R", kProgressDone}};
    for (const auto& print : prints) {
        // With Used=0 the limit applies, and the answer at 3000 comes well before 600000, so the
        // window never closes by itself.
        PrintSetup f(std::string("[Print]\r\nPrinter=") + print.queue + "\r\nUsed=0\r\nTime=600000\r\n");
        LoadPrinterList(f.p);
        f.p.act.image = FixedActImage();
        f.p.platform.actRegister = reg.get();
        f.progress.answer = print.answer;
        f.progress.answerAtMs = 3000;
        PrintAct(f.p);
        // A record that cannot be written would be reported in this dialog, so its absence is
        // checked for each print.
        EXPECT_EQ(std::count(f.ui.shown.begin(), f.ui.shown.end(), "REGFAIL"), 0) << print.queue;
    }
    // Closes the register before the file is read directly.
    reg.reset();
    std::vector<std::string> seen;
    for (const auto& row : regtest::RawDb(dir.file("skravel.db"))
                               .Rows("SELECT kind, act, detail FROM entries WHERE seq > 1 ORDER BY seq"))
        seen.push_back(row[0] + " " + row[1] + " " + row[2]);
    // D and P leave two entries each, sent (11) and then completed (2) or cancelled (4). R leaves
    // only a failure (3), since its job was never accepted. The act column holds 1 and not the
    // act's number 17.
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0], "11 1 D");
    EXPECT_EQ(seen[1], "2 1 D");
    EXPECT_EQ(seen[2], "11 1 P");
    EXPECT_EQ(seen[3], "4 1 P");
    // The reason's wording comes from the spooler, so only the start is compared exactly and the
    // rest is searched for the telling words.
    EXPECT_EQ(seen[4].substr(0, 7), "3 1 R: ") << seen[4];
    EXPECT_NE(seen[4].find("not accepting"), std::string::npos) << seen[4];
}
