#include "act/act.h"

#include "act/input_dialog.h"
#include "platform/ui.h"
#include "program/program.h"
#include "scale/source.h"

void ClearDraft(Program& p) {
    ActDraft& draft = p.act.draft;
    p.heap.FreeBlock(draft.contract);
    draft = ActDraft{};
}

int RunInputDialog(Program& p, bool firstWeighing) {
    InputSession session{p};
    session.firstWeighing = firstWeighing;
    // The reading line follows every frame while the dialog is open.
    ScaleSource* scale = ScaleConfigured(p.platform.scale) ? p.platform.scale : nullptr;
    const int watch = scale == nullptr ? 0 : scale->Watch([&session] {
        if (session.scaleHost != nullptr) ShowScaleReading(session, *session.scaleHost);
    });
    const int result = p.platform.ui->ShowDialog(InputTemplateName(p), [&session](DialogHost& dialog, const DialogEvent& ev) {
        return InputDialogProc(session, dialog, ev);
    });
    if (scale != nullptr) scale->Unwatch(watch);
    return result;
}
