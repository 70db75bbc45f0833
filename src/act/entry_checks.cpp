/*
 * Validates the row editor's numbers on their way from the dialog into CurrentRow. A check reads
 * its field, shows a notice and rewrites the field when a limit is broken, then stores the result,
 * which marks the row changed if it differs. The tare check relies on the gross already stored.
 */
#include "act/entry_checks.h"

#include "platform/ui.h"
#include "program/program.h"

namespace {

// An unreadable or empty field counts as 0, so the checks need no error path.
std::uint32_t ReadField(DialogHost& dialog, int id) {
    bool ok = false;
    const unsigned v = dialog.GetNumber(id, &ok);
    return ok ? v : 0;
}

void Notice(DialogHost& dialog, TemplateName name) { dialog.GetUi().ShowDialog(name, NoticeDialogProc); }

void Store(Program& p, std::uint32_t& held, std::uint32_t v) {
    // Checking an untouched field must not mark the row changed, or leaving it would raise a
    // needless question.
    if (v != held) {
        held = v;
        p.act.rowChanged = 1;
    }
}

}  // namespace

void CheckGross(Program& p, DialogHost& dialog) {
    std::uint32_t v = ReadField(dialog, kGrossField);
    if (v == 0) {
        dialog.SetText(kGrossField, "");
    } else if (v > kMaxGross) {
        Notice(dialog, "BRLIMIT");
        v = kMaxGross;
        dialog.SetNumber(kGrossField, v);
    }
    Store(p, p.act.row.gross, v);
}

void CheckTare(Program& p, DialogHost& dialog) {
    const std::uint32_t gross = p.act.row.gross;
    std::uint32_t v = ReadField(dialog, kTareField);
    if (v == 0) {
        dialog.SetNumber(kTareField, 0);
    } else if (v < kMinTare) {
        Notice(dialog, "TALIMIT");
        v = 0;
        dialog.SetNumber(kTareField, v);
    } else if (gross != 0) {
        if (v >= gross) {
            // The tare must stay below the gross: 9000 against gross 8000 becomes 7999. With gross
            // 10 the result 9 would be under kMinTare, so it becomes 0.
            v = gross - 1 < kMinTare ? 0 : gross - 1;
            Notice(dialog, "TALIMIT");
            dialog.SetNumber(kTareField, v);
        }
    } else if (v >= kMaxTareNoGross) {
        v = kMaxTareNoGross;
        Notice(dialog, "TALIMIT");
        dialog.SetNumber(kTareField, v);
    }
    Store(p, p.act.row.tare, v);
}

void CheckContamination(Program& p, DialogHost& dialog) {
    std::uint32_t v = ReadField(dialog, kContaminationField);
    if (v > kMaxContamination) {
        Notice(dialog, "ZLIMIT");
        v = kMaxContamination;
        dialog.SetNumber(kContaminationField, v);
    }
    Store(p, p.act.row.contamination, v);
}

void CheckAll(Program& p, DialogHost& dialog) {
    CheckGross(p, dialog);
    CheckTare(p, dialog);
    CheckContamination(p, dialog);
}

// The tare is left out because 0 is a valid tare.
bool RowIsComplete(const CurrentRow& row) { return row.grade != nullptr && row.gross != 0 && row.contamination != 0; }
