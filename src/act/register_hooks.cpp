/*
 * Passes the act's events to the optional act register and turns a refused record into a dialog.
 * Both recording functions take the image from p.act.image and the time from Now; on failure they
 * show the register's LastError and return false. The number check asks the register first, and
 * the operator only when it finds a match.
 */
#include "act/register_hooks.h"

#include "act/act_image.h"
#include "platform/clock.h"
#include "platform/ui.h"
#include "program/program.h"
#include "resources/ids.h"
#include "resources/register_texts.h"

namespace {

void TellNotRecorded(Program& p, const std::string& reason) {
    if (!p.platform.ui) return;
    ShowDialogWithText(*p.platform.ui, "REGFAIL", kRegisterReasonText, reason, NoticeDialogProc);
}

// Without a clock this is the default LocalDateTime, 2000-01-01 00:00, so the number check then
// looks in the year 2000.
LocalDateTime Now(Program& p) { return p.platform.clock ? p.platform.clock->Now() : LocalDateTime{}; }

}  // namespace

bool RecordActInRegister(Program& p, RegisterEntryKind kind, const std::string& recipient, const std::string& detail) {
    ActRegister* reg = p.platform.actRegister;
    if (!reg) return false;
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
    // Result 0 is the answer that goes on; another result returns false.
    return ShowDialogWithText(*p.platform.ui, "REGNUMBER", kRegisterNumberText, text, ChoiceDialogProc) == 0;
}
