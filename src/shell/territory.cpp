/*
 * Shows the weighings the act register reports as still on the territory and closes the selected
 * one with a typed reason. The rows mirror a copy taken at Init and again after each successful
 * closing; a click goes from the row's index through that copy to the register entry.
 */
#include "shell/territory.h"

#include "platform/clock.h"
#include "platform/cp1251_utf8.h"
#include "program/program.h"
#include "register/register_entry.h"
#include "resources/ids.h"
#include "resources/scale_texts.h"
#include "scale/source.h"

namespace {

constexpr std::size_t kMaxReason = 200;

// Rows are added in the order of t.shown because TerritoryProc uses the row's index to pick from
// it; a different order would close another truck's weighing. Without a register both end up
// empty.
void Fill(TerritoryList& t, DialogHost& host) {
    t.shown.clear();
    if (t.p.platform.actRegister != nullptr) t.shown = t.p.platform.actRegister->OnTerritory();
    host.ClearItems(kTerritoryList);
    for (const RegisterWeighing& w : t.shown) host.AddItem(kTerritoryList, TerritoryLine(w));
    if (!t.shown.empty()) host.SetCurrentItem(kTerritoryList, 0);
}

}  // namespace

std::string TerritoryLine(const RegisterWeighing& w) {
    const std::string when = MomentShown(w.moment);
    std::string line = w.vehicle;
    // An empty supplier or grade is dropped together with its dash: vehicle "A1", no supplier and
    // grade "3" begin the line "A1 — 3 — ".
    for (const std::string* part : {&w.supplier, &w.grade}) {
        if (!part->empty()) line += " — " + *part;
    }
    line += " — " + when + " — " + GroupedKg(w.gross) + " кг";
    return Cp1251FromUtf8(line);
}

bool TerritoryProc(TerritoryList& t, DialogHost& host, const DialogEvent& ev) {
    if (ev.kind == DialogEventKind::Init) {
        Fill(t, host);
        return true;
    }
    if (Clicked(ev, kTerritoryTakeOff)) {
        const int index = host.CurrentItem(kTerritoryList);
        if (index < 0 || static_cast<std::size_t>(index) >= t.shown.size()) return true;
        const std::string reason = host.GetText(kTerritoryReason, kMaxReason);
        // An empty text gives npos too, so it is refused like one of spaces alone, before the
        // register is touched.
        if (reason.find_first_not_of(' ') == std::string::npos) {
            ShowDialogWithText(host.GetUi(), "TERRNOTE", kScaleNoteText, Cp1251FromUtf8(kTerritoryNoReason),
                               NoticeDialogProc);
            host.SetFocus(kTerritoryReason);
            return true;
        }
        ActRegister* reg = t.p.platform.actRegister;
        if (reg == nullptr || !reg->CloseWeighing(t.shown[static_cast<std::size_t>(index)].entry,
                                                  Utf8From1251(reason), t.p.platform.clock->Now())) {
            // The typed reason and the rows stay as they were, so the operator can try again.
            ShowDialogWithText(host.GetUi(), "TERRNOTE", kScaleNoteText,
                               reg != nullptr ? Cp1251FromUtf8(reg->LastError()) : std::string(), NoticeDialogProc);
            return true;
        }
        host.SetText(kTerritoryReason, "");
        Fill(t, host);
        return true;
    }
    if (Clicked(ev, kIdCancel) || Clicked(ev, kIdOk)) {
        host.End(0);
        return true;
    }
    return false;
}
