// Act preparation: FillDialog over lists of 10 to 10,000 entries (the core alone, on
// a host that only counts), opening INPUTBOX with real widgets through QtUi on the
// offscreen platform with 10 to 100,000 entries in each list, AssembleImage (which
// writes the next number to the settings file at once, durably), and one act
// prepared in a started program with 100,000 grades paired with one with none.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "act/act.h"
#include "act/act_image.h"
#include "act/input_dialog.h"
#include "common/core_run.h"
#include "common/fixed_clock.h"
#include "common/null_ui.h"
#include "common/test_util.h"
#include "platform/clock.h"
#include "platform/profile.h"
#include "platform/ui.h"
#include "program/program.h"
#include "qt/dialog_qt.h"
#include "qt/ui_qt.h"
#include "resources/ids.h"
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
        // Built in one go each, as loading the lists builds them (one Append after
        // another keeps every outgrown block: quadratic memory at 100,000).
        std::vector<std::string> suppliers, vehicles, grades;
        char text[64];
        for (std::int64_t k = 1; k <= n; ++k) {
            std::snprintf(text, sizeof text, "\xCE\xCE\xCE \"Supplier %05lld\"", static_cast<long long>(k));
            suppliers.emplace_back(text);
            std::snprintf(text, sizeof text, "A%03lldBC %02lld", static_cast<long long>(k % 1000),
                          static_cast<long long>(k % 100));
            vehicles.emplace_back(text);
            std::snprintf(text, sizeof text, "%lldA", static_cast<long long>(k));
            grades.emplace_back(text);
        }
        AppendAll(p->heap, p->shell.supplierList, suppliers);
        AppendAll(p->heap, p->shell.vehicleList, vehicles);
        AppendAll(p->heap, p->shell.gostList, grades);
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

// From the call of RunInputDialog to the dialog shown and active with its lists filled;
// with grade_at_end:1 the draft's row holds the last grade of the list, which the
// grade combo shows by the first entry that begins with it.
void BM_OpenInputBox(benchmark::State& state) {
    QtUi ui;
    Office office(state.range(0), &ui);
    if (state.range(1) != 0) office.p->act.draft.rows[0].grade = office.p->shell.gostList.At(office.p->shell.gostList.count - 1);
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
    ->ArgNames({"", "grade_at_end"})
    ->ArgsProduct({{10, 100, 1000, 10000, 100000}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The supplier combo's list opened (F4 or Alt+Down) in the shown dialog: the list as
// wide as its longest entry, laid out and painted.
void BM_OpenSupplierList(benchmark::State& state) {
    QtUi ui;
    Office office(state.range(0), &ui);
    double seconds = 0;
    ui.onDialogShown = [&](QDialog& dialog, std::string_view name) {
        if (name != "INPUTBOX") return;
        auto* box = dynamic_cast<TemplateDialog*>(&dialog);
        auto* combo = qobject_cast<QComboBox*>(box->Control(kSupplierCombo));
        const auto t0 = std::chrono::steady_clock::now();
        combo->showPopup();
        combo->view()->window()->grab();
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        combo->hidePopup();
        box->Deliver({DialogEventKind::Command, 2, Notify::Clicked, 0});
    };
    for (auto _ : state) {
        RunInputDialog(*office.p);
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_OpenSupplierList)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

// With the durable write of Nmb (a temporary file, fsync, rename, fsync of the folder).
void BM_AssembleImage(benchmark::State& state) {
    Office office(10);
    office.store.SetDurable(state.range(0) != 0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(AssembleImage(*office.p));
    }
}
BENCHMARK(BM_AssembleImage)->ArgName("durable")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The median and spread of a sample, as counters named name, name_min, name_q1, ...
void SetSpread(benchmark::State& state, const std::string& name, std::vector<double> v) {
    if (v.empty()) return;
    std::sort(v.begin(), v.end());
    const auto at = [&](double q) {
        const double pos = q * static_cast<double>(v.size() - 1);
        const auto lo = static_cast<std::size_t>(pos);
        const std::size_t hi = std::min(lo + 1, v.size() - 1);
        return v[lo] + (v[hi] - v[lo]) * (pos - static_cast<double>(lo));
    };
    state.counters[name] = at(0.5);
    state.counters[name + "_min"] = at(0);
    state.counters[name + "_q1"] = at(0.25);
    state.counters[name + "_q3"] = at(0.75);
    state.counters[name + "_max"] = at(1);
}

// A started program (StartUp with the register, as the program starts) in a folder of
// its own whose settings file holds `grades` grades.
struct Yard {
    testutil::TempDir dir;
    CoreRun run;
    std::uint32_t acts = 0;
    explicit Yard(int grades) {
        std::string prm = "[Common]\r\nGCnt=" + std::to_string(grades) + "\r\nExec=0\r\nNmb=1\r\nMode=0\r\n[GOST]\r\n";
        for (int k = 1; k <= grades; ++k) {
            char line[32];
            std::snprintf(line, sizeof line, "%d=3A-%06d\r\n", k, k);
            prm += line;
        }
        testutil::WriteFile(dir.file("skravel.prm"), prm);
        testutil::WriteFile(dir.file("skravel.l"), "[Common]\r\npCount=1\r\naCount=1\r\n[Postav]\r\n1=Supplier\r\n"
                                                   "[Autosp]\r\n1=A001BC77\r\n");
        run.p.shell.useRegister = true;
        run.Start(dir.path());
    }
    // One act prepared as Enter in the input dialog prepares it once the texts are
    // taken: the number, the register's entry and seal, and (newGrade) a grade typed
    // for this act, which goes to the settings file. Returns the seconds it took.
    double Prepare(bool newGrade) {
        Program& p = run.p;
        ActDraft& draft = p.act.draft;
        draft.supplier = p.shell.supplierList.At(0);
        draft.vehicle = p.shell.vehicleList.At(0);
        draft.rowCount = 1;
        const char* grade = p.shell.gostList.count ? p.shell.gostList.At(0) : "3A";
        if (newGrade) {
            const std::string text = "5A-" + std::to_string(++acts);
            grade = Append(p.heap, p.shell.gostList, text.c_str());
            p.shell.stateFlags |= kGostChanged;
        }
        draft.rows[0] = ActRow{grade, 12000, 3000, 5};
        const auto t0 = std::chrono::steady_clock::now();
        const bool made = AssembleImage(p);
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (!made) std::abort();
        return s;
    }
};

// Interleaved pairs: in each iteration one act in the folder with 0 grades, then one
// in the folder with 100,000; the ratio is taken per pair. The time reported is the
// 100,000 one's; counters give both medians, the ratio's median and spread, and the
// settings files replaced per act (the store's commits: the number, the seal, the
// grades) in the 100,000 folder.
void BM_PrepareActPaired(benchmark::State& state) {
    const bool newGrade = state.range(0) != 0;
    Yard none(0), many(100000);
    std::vector<double> small, large, ratio;
    std::uint64_t commits = 0, acts = 0;
    for (auto _ : state) {
        const double a = none.Prepare(newGrade);
        const auto before = many.run.store.counters().commits;
        const double b = many.Prepare(newGrade);
        commits += many.run.store.counters().commits - before;
        ++acts;
        small.push_back(a * 1e3);
        large.push_back(b * 1e3);
        ratio.push_back(b / a);
        state.SetIterationTime(b);
    }
    SetSpread(state, "ms_0", small);
    SetSpread(state, "ms_100k", large);
    SetSpread(state, "ratio", ratio);
    state.counters["files_replaced_per_act"] = static_cast<double>(commits) / static_cast<double>(acts);
}
BENCHMARK(BM_PrepareActPaired)
    ->ArgName("new_grade")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(25)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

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
