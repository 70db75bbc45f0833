/*
 * Empties and refills the act draft and runs the input dialog on it. An image is decoded into
 * views, whose supplier, vehicle and grades are exchanged for entries of the shell's lists, while
 * the contract becomes a heap block the draft owns. The dialog's events and the scale's watch
 * callback share one session.
 */
#include "act/act.h"

#include <cstring>
#include <string>

#include "act/act_image.h"
#include "act/input_dialog.h"
#include "platform/ui.h"
#include "program/program.h"
#include "scale/source.h"
#include "storage/string_list.h"

void ClearDraft(Program& p) {
    ActDraft& draft = p.act.draft;
    // The contract is the draft's own block, so it is released before the assignment below drops
    // the pointer.
    p.heap.FreeBlock(draft.contract);
    draft = ActDraft{};
}

namespace {

// The list's entry of the text, appended (and the list marked) when it has none;
// null for an empty text or no room.
const char* EntryOf(Program& p, StringList& list, std::string_view text, std::uint8_t addedBit, bool& ok) {
    if (text.empty()) return nullptr;
    // An image text can run to the end of the block without a zero byte, so the list calls get a
    // terminated copy.
    const std::string copy(text);
    std::uint32_t found = 0;
    if (const char* entry = Find(list, copy.c_str(), found)) return entry;
    const char* added = Append(p.heap, list, copy.c_str());
    if (added == nullptr) ok = false;
    else p.shell.stateFlags |= addedBit;
    return added;
}

}  // namespace

bool DraftFromImage(Program& p, const ActImage& image) {
    const ActRecord act = DecodeAct(image);
    ClearDraft(p);
    ActDraft& draft = p.act.draft;
    bool ok = true;
    draft.supplier = EntryOf(p, p.shell.supplierList, act.supplier.text, kSuppliersAdded, ok);
    draft.vehicle = EntryOf(p, p.shell.vehicleList, act.vehicle.text, kVehiclesAdded, ok);
    if (!act.contract.text.empty()) {
        // The extra zeroed byte becomes the terminator, which the memcpy below does not copy.
        draft.contract = static_cast<char*>(p.heap.AllocZeroed(act.contract.text.size() + 1));
        if (draft.contract != nullptr) std::memcpy(draft.contract, act.contract.text.data(), act.contract.text.size());
        else ok = false;
    }
    draft.rowCount = act.rowCount;
    for (std::uint32_t r = 0; r < act.rowCount; ++r) {
        ActRow& row = draft.rows[r];
        row.grade = EntryOf(p, p.shell.gostList, act.rows[r].grade.text, kGostChanged, ok);
        row.gross = act.rows[r].gross;
        row.tare = act.rows[r].tare;
        row.contamination = act.rows[r].contamination;
    }
    // The row editor may still hold a grade and weights from the previous draft.
    p.act.row = CurrentRow{};
    p.act.rowChanged = 0;
    return ok;
}

int RunInputDialog(Program& p, bool firstWeighing) {
    InputSession session{p};
    session.firstWeighing = firstWeighing;
    // The reading line follows every frame while the dialog is open.
    ScaleSource* scale = ScaleConfigured(p.platform.scale) ? p.platform.scale : nullptr;
    // The callback refers to the session on this stack frame, so the watch has to end before the
    // function returns.
    const int watch = scale == nullptr ? 0 : scale->Watch([&session] {
        if (session.scaleHost != nullptr) ShowScaleReading(session, *session.scaleHost);
    });
    const int result = p.platform.ui->ShowDialog(InputTemplateName(p), [&session](DialogHost& dialog, const DialogEvent& ev) {
        return InputDialogProc(session, dialog, ev);
    });
    if (scale != nullptr) scale->Unwatch(watch);
    return result;
}
