// Printing costs on a private CUPS daemon with a file queue: the printer list at
// start-up, and a whole print of a fixed act (PDF page at 300 dpi, two copies, job
// submission) with the progress window answered at once.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <QApplication>
#include <cstdio>
#include <filesystem>
#include <string>

#include "common/fake_dialog_host.h"
#include "common/test_util.h"
#include "platform/clock.h"
#include "platform/profile.h"
#include "platform/ui.h"
#include "print/cups_server.h"
#include "print/print.h"
#include "print/progress.h"
#include "print/silent_server.h"
#include "program/program.h"
#include "qt/print_page_qt.h"
#include "qt/spooler_cups.h"

namespace {

CupsServer* gServer = nullptr;
std::string gDir;

// The operator: every question and notice answered with its button 1.
class ConfirmingUi final : public Ui {
public:
    int ShowDialog(TemplateName, const DialogProc& proc) override {
        FakeDialogHost host(*this);
        proc(host, {DialogEventKind::Init, 0, Notify::Clicked, 0});
        proc(host, {DialogEventKind::Command, 1, Notify::Clicked, 0});
        return host.result;
    }
    void EnableCommand(int) override {}
    void GrayCommand(int) override {}
    void CheckCommand(int, bool) override {}
    void ShowSystemError(int, std::string_view) override {}
};

class AnsweringProgress final : public ProgressWindow {
public:
    void Open() override {}
    int Wait(std::uint32_t) override { return kProgressDone; }
    void Close() override {}
    void Cancel() override {}
};

struct Setup {
    ProfileStore store;
    Program p;
    SystemClock clock;
    ConfirmingUi ui;
    AnsweringProgress progress;
    CupsSpooler spooler;
    PrintPageMakerQt pages;
    Setup() {
        p.ini.store = &store;
        p.shell.settingsPath = gDir + "/skravel.prm";
        p.ini.currentFile = p.shell.settingsPath;
        p.platform.ui = &ui;
        p.platform.clock = &clock;
        p.platform.progress = &progress;
        p.platform.spooler = &spooler;
        p.platform.pageMaker = &pages;
    }
};

void BM_LoadPrinterList(benchmark::State& state) {
    for (auto _ : state) {
        Setup s;
        LoadPrinterList(s.p);
        benchmark::DoNotOptimize(s.p.shell.printerList.count);
    }
}
BENCHMARK(BM_LoadPrinterList)->Unit(benchmark::kMillisecond);

void BM_PrintActReady(benchmark::State& state) {
    Setup s;
    LoadPrinterList(s.p);
    PrintAct(s.p);  // the first print: driver step, question, geometry
    for (auto _ : state) {
        PrintAct(s.p);
        state.PauseTiming();  // the daemon's filter and backend are not the program's time
        if (!gServer->WaitForOutput("Bench", 20000)) state.SkipWithError("no output");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PrintActReady)->Unit(benchmark::kMillisecond);

// From the print command to the sheet's file written by the queue.
void BM_PrintActToOutput(benchmark::State& state) {
    Setup s;
    LoadPrinterList(s.p);
    PrintAct(s.p);
    gServer->WaitForOutput("Bench", 20000);
    for (auto _ : state) {
        PrintAct(s.p);
        if (!gServer->WaitForOutput("Bench", 20000)) state.SkipWithError("no output");
    }
}
BENCHMARK(BM_PrintActToOutput)->Unit(benchmark::kMillisecond);

// F5 against a print server that stops answering (range 1 = 0) or goes away (1) after
// the first range(0) connections: 0 at the driver step's queue, 1 at the job's queue,
// 2 at the job itself. The time until PRINTFAIL, which each call's timeouts bound.
void BM_PrintActServerFails(benchmark::State& state) {
    const int passed = static_cast<int>(state.range(0));
    const auto then = state.range(1) == 0 ? SilentServer::Then::Silent : SilentServer::Then::Gone;
    const std::string socket = gDir + "/silent.sock";
    for (auto _ : state) {
        state.PauseTiming();
        SilentServer server;
        if (!server.Start(socket, gServer->Socket(), passed, then)) state.SkipWithError("no socket");
        CupsSpooler failing;
        failing.SetServer(socket);
        Setup s;
        LoadPrinterList(s.p);
        s.p.platform.spooler = &failing;
        state.ResumeTiming();
        PrintAct(s.p);
        state.PauseTiming();
        if (s.p.print.progressResult > 0) state.SkipWithError("printed");
        server.Stop();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PrintActServerFails)
    ->ArgNames({"passed", "gone"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({2, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
#ifdef SKRAVEL_SOURCE_ROOT
    setenv("SKRAVEL_SOURCE_DIR", SKRAVEL_SOURCE_ROOT, 0);  // the queue's PPD in tests/data
#endif
    testutil::TempDir dir;
    gDir = dir.path();
    mkdir((gDir + "/home").c_str(), 0755);
    setenv("HOME", (gDir + "/home").c_str(), 1);
    mkdir((gDir + "/cups").c_str(), 0755);
    CupsServer server;
    std::string reason;
    if (!server.Start(gDir + "/cups", reason)) {
        fprintf(stderr, "cupsd cannot start: %s\n", reason.c_str());
        return 1;
    }
    gServer = &server;
    server.SetQueues({"A", "BB", "Bench"});
    testutil::WriteFile(gDir + "/skravel.prm", "[Print]\r\nPrinter=Bench\r\nUsed=30\r\nTime=600000\r\n");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    server.Stop();
    return 0;
}
