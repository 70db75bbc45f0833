// Act preparation: FillDialog over lists of 10 to 10,000 entries (the core alone, on
// a host that only counts), opening INPUTBOX with real widgets through QtUi on the
// offscreen platform with 10 to 10,000 suppliers, and AssembleImage (which writes
// the next number to the settings file at once, durably).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <QApplication>
#include <QDialog>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "act/act.h"
#include "act/act_image.h"
#include "act/input_dialog.h"
#include "common/fixed_clock.h"
#include "common/null_ui.h"
#include "common/test_util.h"
#include "platform/clock.h"
#include "platform/profile.h"
#include "platform/ui.h"
#include "program/program.h"
#include "qt/ui_qt.h"
#include "storage/string_list.h"

namespace {

// Counts what FillDialog asks of the dialog.
class CountingHost final : public DialogHost {
public:
    std::size_t items = 0;
    std::string GetText(int, std::size_t) override { return {}; }
    void SetText(int, std::string_view) override {}
    unsigned GetNumber(int, bool* ok) override {
        if (ok) *ok = false;
        return 0;
    }
    void SetNumber(int, unsigned) override {}
    void ClearItems(int) override {}
    void AddItem(int, std::string_view text) override { items += text.size() > 0; }
    int ItemCount(int) override { return static_cast<int>(items); }
    std::string ItemText(int, int) override { return {}; }
    int FindItemExact(int, std::string_view) override { return -1; }
    int FindItemPrefix(int, std::string_view) override { return -1; }
    void SetCurrentItem(int, int) override {}
    int CurrentItem(int) override { return -1; }
    void SetFocus(int) override {}
    void End(int) override {}
    Ui& GetUi() override { return ui; }
    NullUi ui;
};

// A program whose three lists hold n entries each, as the lists file would give them.
struct Office {
    testutil::TempDir scratch;
    ProfileStore store;
    FixedClock clock{{2024, 3, 5, 9, 7}};
    NullUi nullUi;
    std::unique_ptr<Program> p = std::make_unique<Program>();
    explicit Office(std::int64_t n, Ui* ui = nullptr) {
        p->ini.store = &store;
        p->platform.ui = ui ? ui : &nullUi;
        p->platform.clock = &clock;
        p->shell.startDir = scratch.path();
        p->shell.settingsPath = scratch.file("skravel.prm");
        p->shell.listsPath = scratch.file("skravel.l");
        p->ini.currentFile = p->shell.settingsPath;
        char text[64];
        for (std::int64_t k = 1; k <= n; ++k) {
            std::snprintf(text, sizeof text, "\xCE\xCE\xCE \"Supplier %05lld\"", static_cast<long long>(k));
            Append(p->heap, p->shell.supplierList, text);
            std::snprintf(text, sizeof text, "A%03lldBC %02lld", static_cast<long long>(k % 1000),
                          static_cast<long long>(k % 100));
            Append(p->heap, p->shell.vehicleList, text);
            std::snprintf(text, sizeof text, "%lldA", static_cast<long long>(k));
            Append(p->heap, p->shell.gostList, text);
        }
        p->act.draft.supplier = p->shell.supplierList.count ? p->shell.supplierList.At(0) : "S";
        p->act.draft.rowCount = 1;
        p->act.draft.rows[0] = ActRow{"3A", 12000, 3000, 5};
    }
};

void BM_FillDialog(benchmark::State& state) {
    Office office(state.range(0));
    CountingHost host;
    for (auto _ : state) {
        InputSession session{*office.p};
        host.items = 0;
        FillDialog(session, host);
        benchmark::DoNotOptimize(host.items);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FillDialog)->RangeMultiplier(10)->Range(10, 10000)->Unit(benchmark::kMicrosecond)->Complexity();

// From the call of RunInputDialog to the dialog shown and active with its lists filled.
void BM_OpenInputBox(benchmark::State& state) {
    QtUi ui;
    Office office(state.range(0), &ui);
    std::chrono::steady_clock::time_point opened;
    ui.onDialogShown = [&](QDialog& dialog, std::string_view name) {
        opened = std::chrono::steady_clock::now();
        if (name != "INPUTBOX") return;
        if (auto* box = dynamic_cast<TemplateDialog*>(&dialog))
            box->Deliver({DialogEventKind::Command, 2, Notify::Clicked, 0});
    };
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        RunInputDialog(*office.p);
        state.SetIterationTime(std::chrono::duration<double>(opened - t0).count());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_OpenInputBox)
    ->RangeMultiplier(10)
    ->Range(10, 10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// With the durable write of Nmb (a temporary file, fsync, rename, fsync of the folder).
void BM_AssembleImage(benchmark::State& state) {
    Office office(10);
    office.store.SetDurable(state.range(0) != 0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(AssembleImage(*office.p));
    }
}
BENCHMARK(BM_AssembleImage)->ArgName("durable")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    if (!getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The offscreen platform's notices ("does not support raise()") would fill the table.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
