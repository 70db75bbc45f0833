#include "act/register_hooks.h"

#include "platform/clock.h"
#include "platform/ui.h"
#include "program/program.h"
#include "resources/ids.h"
#include "resources/ini_names.h"
#include "resources/register_texts.h"
#include "storage/ini_access.h"

namespace {

void TellNotRecorded(Program& p, const std::string& reason) {
    if (!p.platform.ui) return;
    p.platform.ui->ShowDialog("REGFAIL", [&](DialogHost& host, const DialogEvent& ev) {
        if (ev.kind == DialogEventKind::Init) {
            host.SetText(kRegisterReasonText, reason);
            return true;
        }
        return NoticeDialogProc(host, ev);
    });
}

LocalDateTime Now(Program& p) { return p.platform.clock ? p.platform.clock->Now() : LocalDateTime{}; }

// The recipient the act shows: Dst of the settings file, read as the drawing reads it.
std::string Recipient(Program& p) {
    IniAccess& ini = p.ini;
    const std::string file = ini.currentFile, section = ini.currentSection;
    ini.currentFile = p.shell.settingsPath;
    std::uint32_t length = ReadKey(ini, kKeyDst, kSecCommon);
    if (length >= sizeof ini.TextBuffer) length = sizeof ini.TextBuffer - 1;
    std::string recipient(ini.TextBuffer, length);
    ini.currentFile = file;
    ini.currentSection = section;
    return recipient;
}

}  // namespace

bool RecordActInRegister(Program& p, RegisterEntryKind kind, const std::string& detail) {
    ActRegister* reg = p.platform.actRegister;
    if (!reg) return false;
    const std::string recipient = kind == RegisterEntryKind::Prepared ? Recipient(p) : std::string();
    if (reg->RecordAct(kind, p.act.image, recipient, Now(p), detail)) return true;
    TellNotRecorded(p, reg->LastError());
    return false;
}

bool RecordActEvent(Program& p, RegisterEntryKind kind, const std::string& detail) {
    ActRegister* reg = p.platform.actRegister;
    if (!reg) return false;
    if (reg->RecordEvent(kind, p.act.image, Now(p), detail)) return true;
    TellNotRecorded(p, reg->LastError());
    return false;
}

bool ConfirmNumberNotInRegister(Program& p) {
    ActRegister* reg = p.platform.actRegister;
    if (!reg || !p.platform.ui) return true;
    RegisterAct earlier;
    if (!reg->FindNumber(p.shell.nextActNumber, Now(p).year, &earlier)) return true;
    const std::string text = std::string(kRegisterNumberPrefix1251) + std::to_string(earlier.number) +
                             kRegisterNumberMiddle1251 + earlier.dateText + kRegisterNumberSuffix1251;
    const int answer = p.platform.ui->ShowDialog("REGNUMBER", [&](DialogHost& host, const DialogEvent& ev) {
        if (ev.kind == DialogEventKind::Init) {
            host.SetText(kRegisterNumberText, text);
            return true;
        }
        return ChoiceDialogProc(host, ev);
    });
    return answer == 0;
}
