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
    if (ev.kind == DialogEventKind::Command && ev.code == Notify::Clicked && ev.id == kIdOk) {
        host.End(0);
        return true;
    }
    return false;
}
