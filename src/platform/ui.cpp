/*
 * Turns button clicks into the result of a modal dialog through two stateless procedures, and
 * wraps either of them so that one control gets its text first.
 */
#include "platform/ui.h"

#include "resources/ids.h"

bool ChoiceDialogProc(DialogHost& host, const DialogEvent& ev) {
    if (ev.kind == DialogEventKind::Init) return true;
    if (ev.kind == DialogEventKind::Command && ev.code == Notify::Clicked) {
        if (ev.id == kIdOk) {
            host.End(0);
            return true;
        }
        if (ev.id == kIdCancel) {
            host.End(1);
            return true;
        }
    }
    return false;
}

bool NoticeDialogProc(DialogHost& host, const DialogEvent& ev) {
    if (ev.kind == DialogEventKind::Init) return true;
    if (Clicked(ev, kIdOk)) {
        host.End(0);
        return true;
    }
    return false;
}

int ShowDialogWithText(Ui& ui, TemplateName templateName, int textId, std::string_view text,
                       bool (*standard)(DialogHost&, const DialogEvent&)) {
    // Capturing by reference is enough because the dialog is modal: the arguments outlive every
    // event.
    return ui.ShowDialog(templateName, [&](DialogHost& host, const DialogEvent& ev) {
        // Init stops here and is not passed on; both standard procedures would only return true
        // for it.
        if (ev.kind == DialogEventKind::Init) {
            host.SetText(textId, text);
            return true;
        }
        return standard(host, ev);
    });
}
