// The register window on the generated register of 1,000,000 acts (big_register.h):
// opening it (the window built, the month counted, the rows on screen read and
// painted) and each keystroke of its search or a change of its period (the list
// counted again and its visible rows read and painted). Runs offscreen. See
// bench/README.md.
#include <benchmark/benchmark.h>
#include <QApplication>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>

#include "big_register.h"
#include "common/fixed_clock.h"
#include "program/program.h"
#include "qt/dialog_qt.h"
#include "qt/register_window_qt.h"
#include "qt/ui_qt.h"
#include "resources/ids.h"

namespace {

using namespace bigreg;

struct Rig {
    ProfileStore store;
    IniAccess ini;
    std::unique_ptr<SqliteRegister> reg = OpenBig(store, ini);
    // December 2026: the window's default period is the register's last month.
    FixedClock clock{FromDays(DaysFrom(2026, 12, 22), 9, 0)};
    QtUi ui;
    Program p;
    Rig() {
        p.platform.actRegister = reg.get();
        p.platform.clock = &clock;
        p.platform.ui = &ui;
    }
};

// Until the list's answers from the register's thread have arrived.
void Settle(RegisterWindow& w) {
    while (!w.Model()->Idle()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Paints the window once the list has arrived, as the screen would show it: the view
// asks for its rows, and is painted again when they are read.
void Paint(RegisterWindow& w) {
    Settle(w);
    benchmark::DoNotOptimize(w.View()->grab());
    Settle(w);
    benchmark::DoNotOptimize(w.View()->grab());
}

void TypeKey(QWidget* w, const QString& text, int key = 0) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
}

void BM_WindowOpen(benchmark::State& state) {
    Rig rig;
    for (auto _ : state) {
        auto w = std::make_unique<RegisterWindow>(rig.p, rig.ui, nullptr, nullptr);
        w->Open();
        Paint(*w);
        state.PauseTiming();
        state.counters["acts_listed"] = w->Model()->rowCount();
        state.counters["pages_read"] = w->Model()->PagesRead();
        w.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetLabel("December 2026");
}
BENCHMARK(BM_WindowOpen)->Unit(benchmark::kMillisecond);

// Typing "втормет-1" letter by letter into the search, then erasing it: each
// iteration is one keystroke, with the list counted and painted.
void BM_WindowKeystroke(benchmark::State& state) {
    Rig rig;
    RegisterWindow w(rig.p, rig.ui, nullptr, nullptr);
    w.Open();
    if (state.range(0) != 0) {
        auto* from = qobject_cast<QDateEdit*>(w.View()->Control(kRegFromDate));
        from->setDate(state.range(0) == 1 ? QDate(2026, 1, 1) : QDate(kFirstYear, 1, 1));
    }
    QWidget* edit = w.View()->Control(kRegSearchField);
    const QString word = QStringLiteral("втормет-1");
    // The register reads the acts' texts into memory at the first long search, once
    // per run (bench_register's BM_SearchFirst): done before the measurement.
    TypeKey(edit, word.left(1));
    TypeKey(edit, QString(), Qt::Key_Backspace);
    qsizetype typed = 0;
    bool erasing = false;
    for (auto _ : state) {
        if (!erasing) {
            TypeKey(edit, word.mid(typed, 1));
            erasing = ++typed == word.size();
        } else {
            TypeKey(edit, QString(), Qt::Key_Backspace);
            erasing = --typed != 0;
        }
        Paint(w);
    }
    state.counters["pages_read"] = w.Model()->PagesRead();
    state.SetLabel(state.range(0) == 0 ? "December 2026" : state.range(0) == 1 ? "year 2026" : "all 30 years");
}
BENCHMARK(BM_WindowKeystroke)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The period's first day changed back and forth (a month, a year, thirty years).
void BM_WindowPeriodChange(benchmark::State& state) {
    Rig rig;
    RegisterWindow w(rig.p, rig.ui, nullptr, nullptr);
    w.Open();
    auto* from = qobject_cast<QDateEdit*>(w.View()->Control(kRegFromDate));
    const QDate first = state.range(0) == 0   ? QDate(2026, 12, 1)
                        : state.range(0) == 1 ? QDate(2026, 1, 1)
                                              : QDate(kFirstYear, 1, 1);
    bool flip = false;
    for (auto _ : state) {
        from->setDate((flip = !flip) ? first.addDays(1) : first);
        Paint(w);
    }
    state.SetLabel(state.range(0) == 0 ? "a month" : state.range(0) == 1 ? "a year" : "all 30 years");
}
BENCHMARK(BM_WindowPeriodChange)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Big();  // made before the first measurement
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
