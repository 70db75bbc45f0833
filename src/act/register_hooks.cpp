#include "act/register_hooks.h"

#include <cstring>

#include "act/act_image.h"
#include "act/weight_sources.h"
#include "platform/clock.h"
#include "platform/cp1251_utf8.h"
#include "platform/ui.h"
#include "program/list_saves.h"
#include "program/program.h"
#include "program/program_writes.h"
#include "resources/act_texts.h"
#include "resources/ids.h"
#include "resources/ini_names.h"
#include "resources/register_texts.h"
#include "resources/server_texts.h"

namespace {

void TellNotRecorded(Program& p, const std::string& reasonUtf8) {
    if (!p.platform.ui) return;
    ShowDialogWithText(*p.platform.ui, "REGFAIL", kRegisterReasonText, Cp1251FromUtf8(reasonUtf8), NoticeDialogProc);
}

// A disagreement of the seal that the record found and wrote down before its entry.
void TellNotice(Program& p, ActRegister& reg) {
    const std::string notice = reg.TakeNotice();
    if (!notice.empty() && p.platform.ui)
        ShowDialogWithText(*p.platform.ui, "REGSEAL", kRegisterReasonText, Cp1251FromUtf8(notice), NoticeDialogProc);
}

// Without a clock this is the default LocalDateTime, 2000-01-01 00:00, so the number check then
// looks in the year 2000.
LocalDateTime Now(Program& p) { return p.platform.clock ? p.platform.clock->Now() : LocalDateTime{}; }

// The line under each copy for act entry `entry` when the option is on and the
// register gives the entry's control code.
std::string AnchorOf(Program& p, std::int64_t entry) {
    ActRegister* reg = p.platform.actRegister;
    if (!p.shell.printEntryCode || !reg || entry <= 0) return {};
    const std::string code = reg->ControlCodeOf(entry);
    if (code.empty()) return {};
    std::string line = kActAnchorEntry;
    line.append(std::to_string(entry)).append(kActAnchorCode).append(code);
    return line;
}

}  // namespace

bool IsReprint(const Program& p, const ActImage& image) {
    const ActReprint& r = p.act.reprint;
    return r.entry != 0 && std::memcmp(r.image.bytes, image.bytes, sizeof image.bytes) == 0;
}

ActSheet SheetOf(Program& p, const ActImage& image) {
    const ActReprint& r = p.act.reprint;
    if (IsReprint(p, image)) {
        RegisterAct act;
        act.entry = r.entry;
        act.recipient = r.recipient;
        return RegisterSheetOf(p, act);
    }
    ActSheet sheet;
    sheet.recipient = ReadRecipient(p);
    if (p.shell.printEntryCode && p.platform.actRegister)
        sheet.anchor = AnchorOf(p, p.platform.actRegister->ActEntryOf(image));
    return sheet;
}

ActSheet RegisterSheetOf(Program& p, const RegisterAct& act) {
    ActSheet sheet;
    sheet.recipient = Cp1251FromUtf8(act.recipient);
    sheet.duplicate = true;
    sheet.anchor = AnchorOf(p, act.entry);
    return sheet;
}

void SetReprint(Program& p, const RegisterAct& act, const ActImage& image) {
    p.act.reprint.entry = act.entry;
    p.act.reprint.image = image;
    p.act.reprint.recipient = act.recipient;
}

bool RecordActInRegister(Program& p, RegisterEntryKind kind, const std::string& recipient, const std::string& detail) {
    ActRegister* reg = p.platform.actRegister;
    if (!reg) return false;
    if (reg->RecordAct(kind, p.act.image, Utf8From1251(recipient), Now(p), Utf8From1251(detail))) {
        TellNotice(p, *reg);
        return true;
    }
    TellNotRecorded(p, reg->LastError());
    return false;
}

bool RecordActEvent(Program& p, RegisterEntryKind kind, const std::string& detail) {
    ActRegister* reg = p.platform.actRegister;
    if (!reg) return false;
    if (reg->RecordEvent(kind, p.act.image, Now(p), Utf8From1251(detail))) {
        TellNotice(p, *reg);
        return true;
    }
    TellNotRecorded(p, reg->LastError());
    return false;
}

bool GiveNumberAndRecord(Program& p, const ActImage& image, const std::string& recipient) {
    ShellState& s = p.shell;
    const ActImage before = p.act.image;
    ActRegister* reg = p.platform.actRegister;
    const auto grades = static_cast<int>(ListKind::kGrades);
    const std::uint32_t gradesWritten = s.writtenCount[grades];
    const StaleKeys gradesStale = s.gostStale;
    bool recorded = true;
    const ActNumbers::Taken taken = NumbersOf(p).Take([&](std::uint32_t number) {
        p.act.image = image;
        WriteU32(p.act.image, kImageActNumber, number);
        // Kept before it is shown; an act the register cannot take still goes on.
        if (reg)
            recorded = reg->RecordAct(RegisterEntryKind::Prepared, p.act.image, Utf8From1251(recipient), Now(p),
                                      PreparedDetail(p));
        // A grade typed for this act goes with the number, not only at the exit.
        SaveAddedEntries(p, ListFile::kSettings);
        return recorded;
    });
    if (!taken.given) {
        // No number (a shared register out of reach): the act is not prepared.
        p.act.image = before;
        const std::string why = reg ? reg->LastError() : std::string();
        TellNotRecorded(p, why.empty() ? std::string(kSharedNoNumber) : std::string(kSharedNoNumber) + " " + why);
        return false;
    }
    p.act.reprint = {};
    if (taken.saveError != 0) {
        // The grade list's save did not reach the file either: it is due again.
        s.writtenCount[grades] = gradesWritten;
        s.gostStale = gradesStale;
        const IniFileScope address(p.ini, s.settingsPath);
        ReportWriteError(p, taken.saveError);
        // Every act whose number was not saved is told so at once: the next start
        // may give its number again.
        if (p.platform.ui) p.platform.ui->ShowDialog("NMBNOTSAVED", NoticeDialogProc);
    }
    if (!recorded) TellNotRecorded(p, reg->LastError());
    if (recorded && reg) TellNotice(p, *reg);
    // An act prepared in an annulled one's place says so in the register.
    if (recorded && reg && p.act.replaces != 0) {
        if (!reg->RecordEvent(RegisterEntryKind::Replaces, p.act.image, Now(p), std::to_string(p.act.replaces)))
            TellNotRecorded(p, reg->LastError());
        p.act.replaces = 0;
    }
    // The suppliers and vehicles typed for this act go to their file now.
    SaveAddedEntries(p, ListFile::kLists);
    return true;
}

bool ConfirmNumberNotInRegister(Program& p) {
    ActRegister* reg = p.platform.actRegister;
    if (!reg || !p.platform.ui) return true;
    RegisterAct earlier;
    if (!reg->FindNumber(NumbersOf(p).Peek(), Now(p).year, &earlier)) return true;
    const std::string text = std::string(kRegisterNumberPrefix1251) + std::to_string(earlier.number) +
                             kRegisterNumberMiddle1251 + Cp1251FromUtf8(earlier.dateText) + kRegisterNumberSuffix1251;
    return ShowDialogWithText(*p.platform.ui, "REGNUMBER", kRegisterNumberText, text, ChoiceDialogProc) == 0;
}
