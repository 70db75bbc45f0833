// The scale indicator: how soon a frame's reading is shown, the main thread's CPU
// while an indicator sends 50 frames a second (against no scale), and opening the
// input dialog with a scale configured (against none). Comparisons are interleaved
// pairs in one run; the counters give the median and the spread (min..max).
#include <benchmark/benchmark.h>
#include <pty.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "act/act.h"
#include "common/event_wait.h"
#include "common/fixed_clock.h"
#include "common/scale_sim.h"
#include "common/test_util.h"
#include "platform/profile.h"
#include "program/program.h"
#include "qt/dialog_qt.h"
#include "qt/scale_link_qt.h"
#include "qt/ui_qt.h"
#include "scale/source.h"

namespace {

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void RunLoop(int ms) { testutil::RunEventsFor(ms); }

template <typename Pred>
bool Until(Pred pred, int ms) {
    return testutil::RunEventsUntil(pred, ms);
}

// The status line as the main window keeps it.
struct StatusLine {
    ScaleLink& link;
    QLabel label;
    int id;
    explicit StatusLine(ScaleLink& l) : link(l) {
        id = link.Watch([this] { label.setText(QString::fromUtf8(ReadingLine(link).c_str())); });
    }
    ~StatusLine() { link.Unwatch(id); }
};

void SetCounters(benchmark::State& state, const char* name, std::vector<double> v) {
    if (v.empty()) return;
    std::sort(v.begin(), v.end());
    state.counters[std::string(name) + "_median"] = v[v.size() / 2];
    state.counters[std::string(name) + "_min"] = v.front();
    state.counters[std::string(name) + "_max"] = v.back();
}

// From the frame's last byte written to the line to the status line showing it.
void BM_ReadingShown(benchmark::State& state) {
    int master = -1, slave = -1;
    char name[128] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    termios tio{};
    ::tcgetattr(slave, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(slave, TCSANOW, &tio);
    ::close(slave);
    ScaleLink link;
    ScaleSettings s;
    s.port = name;
    s.protocol = static_cast<ScaleProtocol>(state.range(0));
    link.Configure(s);
    StatusLine line(link);
    const SimFormat format = state.range(0) == 1 ? SimFormat::Text : SimFormat::FrameChecksum;
    std::int64_t kg = 1000;
    std::vector<double> ms;
    for (auto _ : state) {
        kg += 10;
        const std::string frame = SimMessage(format, {kg});
        const QString expected = QString::fromUtf8(GroupedKg(kg).c_str());
        const auto t0 = std::chrono::steady_clock::now();
        if (::write(master, frame.data(), frame.size()) != static_cast<ssize_t>(frame.size())) break;
        if (!Until([&] { return line.label.text().contains(expected); }, 1000)) {
            state.SkipWithError("the reading was not shown within 1 s");
            break;
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(seconds);
        ms.push_back(seconds * 1000);
        RunLoop(20);  // 50 frames a second
    }
    SetCounters(state, "shown_ms", ms);
    ::close(master);
}
BENCHMARK(BM_ReadingShown)->ArgName("protocol")->Arg(1)->Arg(2)->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);

// One second of the event loop with the status line, with an indicator sending 50
// frames a second and then with no scale: the main thread's CPU, % of one core.
void BM_CpuAt50FramesPerSecond(benchmark::State& state) {
    SimIndicator sim(SimFormat::Text, 50);
    std::vector<double> with, without, diff;
    std::int64_t kg = 5000;
    for (auto _ : state) {
        double pct[2] = {};
        for (int scale = 1; scale >= 0; --scale) {
            ScaleLink link;
            StatusLine line(link);
            if (scale) {
                ScaleSettings s;
                s.port = sim.OpenPty();
                link.Configure(s);
                Until([&] { return link.Connected(); }, 2000);
            }
            // A weight that changes with every frame, as a truck drives on.
            QTimer change;
            QObject::connect(&change, &QTimer::timeout, [&] { sim.Set({++kg, false}); });
            change.start(20);
            const double c0 = ThreadCpuSeconds();
            RunLoop(1000);
            pct[scale] = (ThreadCpuSeconds() - c0) * 100.0;
            sim.ClosePty();
        }
        with.push_back(pct[1]);
        without.push_back(pct[0]);
        diff.push_back(pct[1] - pct[0]);
    }
    SetCounters(state, "cpu_pct_scale", with);
    SetCounters(state, "cpu_pct_none", without);
    SetCounters(state, "cpu_pct_more", diff);
}
BENCHMARK(BM_CpuAt50FramesPerSecond)->Iterations(7)->Unit(benchmark::kSecond);

// Opening the input dialog (call to shown, lists of 1,000 entries) with a scale
// configured and reading, against no scale, in pairs.
void BM_OpenInputDialogWithScale(benchmark::State& state) {
    testutil::TempDir scratch;
    ProfileStore store;
    FixedClock clock{{2024, 3, 5, 9, 7}};
    QtUi ui;
    Program p;
    p.ini.store = &store;
    p.platform.ui = &ui;
    p.platform.clock = &clock;
    p.shell.startDir = scratch.path();
    p.shell.settingsPath = scratch.file("skravel.prm");
    p.ini.currentFile = p.shell.settingsPath;
    for (int k = 1; k <= 1000; ++k) {
        const std::string n = std::to_string(k);
        Append(p.heap, p.shell.supplierList, ("Supplier " + n).c_str());
        Append(p.heap, p.shell.vehicleList, ("A" + n + "BC 78").c_str());
        Append(p.heap, p.shell.gostList, (n + "A").c_str());
    }
    SimIndicator sim(SimFormat::Text, 50);
    sim.Set({12340});
    ScaleLink link;
    ScaleSettings s;
    s.port = sim.OpenPty();
    link.Configure(s);
    Until([&] { return link.Connected(); }, 2000);
    std::chrono::steady_clock::time_point opened;
    ui.onDialogShown = [&](QDialog& dialog, std::string_view) {
        opened = std::chrono::steady_clock::now();
        if (auto* box = dynamic_cast<TemplateDialog*>(&dialog))
            box->Deliver({DialogEventKind::Command, 2, Notify::Clicked, 0});
    };
    const auto open = [&](bool withScale) {
        p.platform.scale = withScale ? &link : nullptr;
        const auto t0 = std::chrono::steady_clock::now();
        RunInputDialog(p);
        return std::chrono::duration<double>(opened - t0).count();
    };
    open(true);
    open(false);
    std::vector<double> ratio;
    for (auto _ : state) {
        const double none = open(false);
        const double scale = open(true);
        state.SetIterationTime(scale);
        ratio.push_back(scale / none);
    }
    p.platform.scale = nullptr;
    SetCounters(state, "scale_over_none", ratio);
}
BENCHMARK(BM_OpenInputDialogWithScale)->Iterations(21)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
