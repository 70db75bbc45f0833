#include "platform/ui.h"

bool ChoiceDialogProc(DialogHost& host, const DialogEvent& ev) {
    if (ev.kind == DialogEventKind::Init) return true;
    if (ev.kind == DialogEventKind::Command && ev.code == Notify::Clicked) {
        if (ev.id == 1) { host.End(0); return true; }
        if (ev.id == 2) { host.End(1); return true; }
    }
    return false;
}

bool NoticeDialogProc(DialogHost& host, const DialogEvent& ev) {
    if (ev.kind == DialogEventKind::Init) return true;
    if (ev.kind == DialogEventKind::Command && ev.code == Notify::Clicked && ev.id == 1) {
        host.End(0);
        return true;
    }
    return false;
}
