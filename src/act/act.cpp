/*
 * Resets the draft, freeing its contract block before the pointer is overwritten, and runs the
 * input dialog over a session local to one call.
 */
#include "act/act.h"

#include "act/input_dialog.h"
#include "platform/ui.h"
#include "program/program.h"

void ClearDraft(Program& p) {
    ActDraft& draft = p.act.draft;
    p.heap.FreeBlock(draft.contract);
    draft = ActDraft{};
}

int RunInputDialog(Program& p) {
    InputSession session{p};
    return p.platform.ui->ShowDialog("INPUTBOX", [&session](DialogHost& dialog, const DialogEvent& ev) {
        return InputDialogProc(session, dialog, ev);
    });
}
