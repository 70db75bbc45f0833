// Printing that recovers: printers found after start-up, print-server calls that give
// up in time, the saved A4 on its queue's lpoptions line only, and a cancel that came
// too late. Against the private daemon and sockets that stand in for a silent or
// vanished server.
#include <cups/cups.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>

#include <chrono>
#include <cstdio>

#include "../shell/harness.h"
#include "print/print.h"
#include "print/print_fixture.h"
#include "print/print_test_env.h"
#include "print/silent_server.h"
#include "qt/print_page_qt.h"
#include "qt/spooler_cups.h"
#include "qt/spooler_cups_lpoptions.h"
#include "qt/spooler_cups_watch.h"
#include "qt/ui_qt.h"
#include "render/preview.h"
#include "resources/ids.h"
#include "resources/print_texts.h"
#include "resources/window_texts.h"

namespace {

using testutil::RunCommand;

using Steady = std::chrono::steady_clock;

long MsSince(Steady::time_point start) {
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - start).count());
}

// A directory short enough for a socket path and open to the lp user.
struct ShortDir {
    std::string path;
    ShortDir() {
        char name[] = "/tmp/skpXXXXXX";
        path = mkdtemp(name) ? name : "";
        chmod(path.c_str(), 0755);
    }
    ~ShortDir() { RunCommand("rm -rf '" + path + "'"); }
};

// The default destination as a client sees it: the user's own choice, else the
// system's.
std::string DefaultDest() {
    cups_dest_t* def = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    std::string name = def ? def->name : "";
    cupsFreeDests(def ? 1 : 0, def);
    return name;
}

}  // namespace

// The real program starts while its print server is not there: no printer, and the
// status line says so. The server comes with a queue; opening a menu finds it, and the
// stored choice is restored and the print commands enabled as at start-up.
TEST(LatePrinters, ServerStartedAfterTheProgramIsFoundWhenAMenuOpens) {
    REQUIRE_CUPS();
    ShortDir tmp;
    testutil::TempDir work;
    const std::string settings = "[Common]\r\nExec=0\r\n[Print]\r\nPrinter=Late\r\nUsed=7\r\nTime=45000\r\n";
    testutil::WriteFile(work.file("skravel.prm"), settings);
    testutil::WriteFile(work.file("skravel.l"), "[Common]\r\npCount=0\r\n");
    CupsServer late;
    shelltest::Harness h;
    h.services.spooler.SetServer(tmp.path + "/cups.sock");
    bool found = false, statusGone = false, enabledBefore = true;
    std::string status;
    long lookMs = -1;
    h.Run(work.path(), [&](MainWindow& w) {
        EXPECT_EQ(h.p.shell.printerList.count, 0u);
        auto* label = w.findChild<QLabel*>(QStringLiteral("PrinterStatus"));
        ASSERT_TRUE(label);
        EXPECT_TRUE(w.statusBar()->isVisible());
        status = label->text().toUtf8().toStdString();
        // An act is shown; the print commands stay grayed while no printer is known.
        h.p.act.image = FixedActImage();
        BuildPreview(h.p);
        enabledBefore = w.Action(kCmdChoosePrinter)->isEnabled() || w.Action(kCmdPrint)->isEnabled();
        // Looked for at the latest every 30 s meanwhile.
        EXPECT_EQ(w.Printers()->IntervalMs(), 30000);

        std::string reason;
        ASSERT_TRUE(late.Start(tmp.path, reason, {}, false)) << reason;
        ASSERT_TRUE(late.AddQueue("Late"));
        QMenu* menu = w.menuBar()->actions().at(0)->menu();
        const auto start = Steady::now();
        menu->popup(w.mapToGlobal(QPoint(0, 0)));
        // The menu is open while the listing runs beside the window: its answer is
        // taken only once the window's events are handled again.
        EXPECT_TRUE(menu->isVisible());
        EXPECT_TRUE(w.Printers()->Looking());
        EXPECT_FALSE(w.Action(kCmdPrint)->isEnabled());
        found = QTest::qWaitFor([&] { return w.Action(kCmdPrint)->isEnabled(); }, 5000);
        lookMs = MsSince(start);
        menu->hide();
        statusGone = !w.statusBar()->isVisible();
        EXPECT_TRUE(w.Action(kCmdChoosePrinter)->isEnabled());
        shelltest::PressF10(w);
    });
    EXPECT_EQ(status, kNoPrinterStatus);
    EXPECT_FALSE(enabledBefore);
    EXPECT_TRUE(found);
    EXPECT_TRUE(statusGone);
    printf("printer found %ld ms after the menu opened\n", lookMs);
    const PrintSettings& s = h.p.print.settings;
    EXPECT_EQ(h.p.shell.printerList.count, 1u);
    EXPECT_EQ(s.printerIndex, 1u);
    EXPECT_EQ(s.learnCount, 7);
    EXPECT_EQ(s.timeoutMs, 45000u);
    EXPECT_EQ(s.printFlags, 0);
    // Nothing of section Print changed.
    EXPECT_NE(testutil::ReadFile(work.file("skravel.prm")).find("[Print]\r\nPrinter=Late\r\nUsed=7\r\nTime=45000\r\n"),
              std::string::npos);
}

// Without a menu: the timer looks again while no printer is known, first finding a
// server with no queue, then the queue added to it. Once known, it stops looking.
TEST(LatePrinters, TimerFindsAQueueAddedLater) {
    REQUIRE_CUPS();
    ShortDir tmp;
    CupsServer later;
    std::string reason;
    ASSERT_TRUE(later.Start(tmp.path, reason, {}, false)) << reason;
    CupsSpooler spooler;
    spooler.SetServer(later.Socket());
    PrintFixture f("[Print]\r\nPrinter=Other\r\nUsed=7\r\nTime=45000\r\n");
    f.p.platform.spooler = &spooler;
    LoadPrinterList(f.p);
    EXPECT_EQ(f.p.print.settings.printFlags, kSavePrinter);  // an empty answer
    std::vector<bool> told;
    PrinterWatch watch(f.p, nullptr, 50);
    watch.onChanged = [&](bool known) { told.push_back(known); };
    watch.Start();
    QTest::qWait(200);  // a few looks at the empty server
    EXPECT_EQ(f.p.shell.printerList.count, 0u);
    ASSERT_TRUE(later.AddQueue("New"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.p.shell.printerList.count != 0; }, 5000));
    EXPECT_STREQ(f.p.shell.printerList.At(0), "New");
    EXPECT_EQ(f.p.print.queueNames, std::vector<std::string>{"New"});
    // The stored printer is not among them: no choice, the key is removed at exit, as
    // at start-up.
    EXPECT_EQ(f.p.print.settings.printerIndex, 0u);
    EXPECT_EQ(f.p.print.settings.printFlags, kSavePrinter);
    ASSERT_GE(told.size(), 3u);
    EXPECT_FALSE(told.front());
    EXPECT_TRUE(told.back());
    const std::size_t after = told.size();
    QTest::qWait(200);
    EXPECT_EQ(told.size(), after);
    EXPECT_FALSE(watch.Looking());
}

// F5 while the server stops answering or goes away at each print-server call of the
// print: the call gives up within about a second, and the operator is told why.
TEST(PrintAct, SilentOrVanishedServerIsToldWithinASecond) {
    REQUIRE_CUPS();
    ASSERT_TRUE(TestCups()->SetQueues({"S"}));
    struct Case {
        const char* name;
        int passed;  // connections that reach the server before it fails
        SilentServer::Then then;
        bool cancel;  // the operator cancels in the progress window
        std::vector<std::string> shown;
        const char* reason;  // the reason in PRINTFAIL, or null
        int opened;          // progress windows opened
    } cases[] = {
        {"silent at the driver step", 0, SilentServer::Then::Silent, false, {"PRINTFAIL"}, kServerNotAnswering, 0},
        {"gone at the driver step", 0, SilentServer::Then::Gone, false, {"PRINTFAIL"}, kServerUnreachable, 0},
        {"silent at the job's queue",
         1,
         SilentServer::Then::Silent,
         false,
         {"SETPRINTER", "PRINTFAIL"},
         kServerNotAnswering,
         0},
        {"silent at the job",
         2,
         SilentServer::Then::Silent,
         false,
         {"SETPRINTER", "PRINTFAIL"},
         kServerNotAnswering,
         1},
        {"gone at the job", 2, SilentServer::Then::Gone, false, {"SETPRINTER", "PRINTFAIL"}, kServerUnreachable, 1},
        {"silent at the cancel", 3, SilentServer::Then::Silent, true, {"SETPRINTER"}, nullptr, 1},
    };
    ShortDir tmp;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SilentServer server;
        ASSERT_TRUE(server.Start(tmp.path + "/s.sock", TestCups()->Socket(), c.passed, c.then));
        CupsSpooler spooler;
        spooler.SetServer(tmp.path + "/s.sock");
        PrintPageMakerQt pages;
        CupsSpooler daemon;
        PrintFixture f("[Print]\r\nPrinter=S\r\nUsed=30\r\nTime=600000\r\n");
        f.p.platform.spooler = &daemon;
        f.p.platform.pageMaker = &pages;
        LoadPrinterList(f.p);  // straight from the daemon
        ASSERT_EQ(f.p.print.settings.printerIndex, 1u);
        f.p.platform.spooler = &spooler;
        f.progress.answer = c.cancel ? kProgressCancelled : kProgressDone;
        f.progress.answerAtMs = 100;
        // Each call gives up on its own timeouts (the time taken: bench_print); the
        // reason says which way the server failed.
        PrintAct(f.p);
        EXPECT_EQ(f.ui.shown, c.shown);
        if (c.reason) {
            EXPECT_EQ(f.ui.lastTexts[kFailQueueText], "S");
            EXPECT_EQ(f.ui.lastTexts[kFailErrorText], c.reason);
        }
        EXPECT_EQ(f.progress.opened, c.opened);
        EXPECT_EQ(f.progress.closed, c.opened);
        EXPECT_FALSE(f.p.print.printing);
        EXPECT_EQ(f.p.print.settings.learnCount, 30);
        EXPECT_GE(server.Accepted(), c.passed + 1);
    }
    // A queue that is really not there is still told as such, not as a server failure.
    CupsSpooler spooler;
    std::string error;
    EXPECT_FALSE(spooler.Open("NoSuchQueue", error));
    EXPECT_NE(error, kServerNotAnswering);
    EXPECT_NE(error, kServerUnreachable);
    EXPECT_FALSE(error.empty());
}

// Storing portrait A4 for the chosen queue touches that queue's line of the user's
// lpoptions only: no Default line appears, every other byte stays, and the system's
// default printer is still followed afterwards.
TEST(CupsSpooler, StoringA4TouchesOnlyThatQueuesLine) {
    REQUIRE_CUPS();
    ASSERT_TRUE(TestCups()->SetQueues({"FP", "Other", "Third"}));
    ASSERT_EQ(RunCommand("lpadmin -d Other"), 0);
    const std::string path = TestHome() + "/.cups/lpoptions";
    const std::string before = "# kept as it is\nDest Other cpi=12\nDest FP/copy sides=two-sided-long-edge\n";
    const std::string after = "Dest Third  lpi=8\r\n";
    struct Case {
        const char* name;
        const char* existing;  // the file's content, null: no file
        std::string want;
    } cases[] = {
        {"no file", nullptr, "Dest FP media=A4 orientation-requested=3\n"},
        {"no line of the queue", "Dest Other cpi=12", "Dest Other cpi=12\nDest FP media=A4 orientation-requested=3\n"},
        {"a line of the queue", nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(path.c_str());
        std::string existing, want = c.want;
        if (c.existing) {
            existing = c.existing;
        } else if (c.want.empty()) {
            existing = before + "dest fp cpi=10 media=Letter job-sheets=none,none printer-info='My \"FP\"'\n" + after;
            want = before +
                   "dest fp cpi=10 job-sheets=none,none media=A4 orientation-requested=3 "
                   "printer-info=\"My \\\"FP\\\"\"\n" +
                   after;
        }
        if (!existing.empty()) {
            mkdir((TestHome() + "/.cups").c_str(), 0700);
            testutil::WriteFile(path, existing);
        }
        CupsSpooler spooler;
        std::string error;
        auto printer = spooler.Open("FP", error);
        ASSERT_TRUE(printer) << error;
        EXPECT_TRUE(printer->StoreA4Portrait());
        EXPECT_EQ(testutil::ReadFile(path), want);
        EXPECT_EQ(QueueOption("FP", "media"), "A4");
        EXPECT_EQ(QueueOption("FP", "orientation-requested"), "3");
        EXPECT_EQ(DefaultDest(), "Other");
    }
    // The system's default changes later: the user's settings do not pin the old one.
    ASSERT_EQ(RunCommand("lpadmin -d Third"), 0);
    EXPECT_EQ(DefaultDest(), "Third");
    std::remove(path.c_str());

    // A write that cannot be done (the directory is a file): false, nothing changes.
    testutil::TempDir dir;
    testutil::WriteFile(dir.file("home"), "x");
    EXPECT_FALSE(StoreQueueOptions(dir.file("home") + "/lpoptions", "FP", {{"media", "A4"}}));
    EXPECT_EQ(testutil::ReadFile(dir.file("home")), "x");
}

// "Отмена" after the daemon has already printed the sheet: CUPS refuses the cancel,
// and the operator is told, on the real notice, that the sheet has gone out.
TEST(PrintAct, CancelAfterTheJobEndedSaysTheSheetWasSent) {
    REQUIRE_CUPS();
    ASSERT_TRUE(TestCups()->SetQueues({"Done", "Held"}));
    ASSERT_TRUE(TestCups()->Pause("Held"));
    struct Case {
        const char* queue;
        std::vector<std::string> shown;
    } cases[] = {{"Done", {"SETPRINTER", "PRINTSENT"}}, {"Held", {"SETPRINTER"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.queue);
        CupsSpooler spooler;
        PrintPageMakerQt pages;
        PrintFixture f(std::string("[Print]\r\nPrinter=") + c.queue + "\r\nUsed=30\r\nTime=600000\r\n");
        QMainWindow main;
        main.show();
        QtUi ui;
        ui.SetOwner(&main);
        f.p.platform.ui = &ui;
        f.p.platform.spooler = &spooler;
        f.p.platform.pageMaker = &pages;
        LoadPrinterList(f.p);
        std::vector<std::string> shown;
        std::string text;
        ui.onDialogShown = [&](QDialog& d, std::string_view name) {
            shown.emplace_back(name);
            if (name == "PRINTSENT") {
                for (QLabel* l : d.findChildren<QLabel*>()) text += l->text().toStdString();
            }
            QTest::keyClick(&d, Qt::Key_Return);
        };
        f.progress.answer = kProgressCancelled;
        f.progress.answerAtMs = 10;
        // The operator cancels only once the daemon has finished the job (or, on the
        // paused queue, while it holds it).
        f.progress.onWait = [&] {
            if (std::string(c.queue) == "Done") TestCups()->WaitForOutput("Done", 10000);
        };
        PrintAct(f.p);
        EXPECT_EQ(shown, c.shown);
        if (c.shown.size() == 2) {
            EXPECT_NE(text.find("лист передан на принтер"), std::string::npos) << text;
        }
    }
}
