/*
 * Carries out the main window's commands. RunCommand first finishes any deferred start, then sends
 * the command number to a dialog, an act operation or an option toggle. The act in p.act and the
 * shown-act bit in p.shell.stateFlags are shared between commands: a preview is discarded before
 * new data comes in and built again only when the dialog or the file delivered an act. Toggles
 * change memory and menu first and then write the setting, unless there is no settings path.
 */
#include "shell/commands.h"

#include "act/act.h"
#include "actfile/actfile.h"
#include "platform/ui.h"
#include "print/print.h"
#include "program/program.h"
#include "program/program_writes.h"
#include "register/text_utf8.h"
#include "render/preview.h"
#include "scale/source.h"
#include "resources/ids.h"
#include "resources/ini_names.h"
#include "resources/server_texts.h"
#include "resources/settings.h"
#include "resources/window_texts.h"
#include "shell/act_annulment.h"
#include "shell/office_dialogs.h"
#include "shell/register_actions.h"
#include "shell/shell_window.h"
#include "shell/startup.h"
#include "shell/territory.h"
#include "storage/ini_access.h"

// Option commands are numbered in a row, and the distance from the first picks the bit: the first
// gives 1, the third 4. Zero means the command is no option, which callers test for. The range has
// to stay within eight commands, as a ninth bit would be lost in the cast.
std::uint8_t OptionBit(int command) {
    if (command < kCmdOptionFirst || command > kCmdOptionLast) return 0;
    return static_cast<std::uint8_t>(1u << (command - kCmdOptionFirst));
}

void PrepareAct(Program& p, bool firstWeighing, bool keepDraft) {
    DiscardPreview(p);
    // The draft is kept when the caller has just filled it, as a correction of an annulled act
    // does.
    if ((p.shell.optionFlags & kAutoClear) && !keepDraft) ClearDraft(p);
    for (;;) {
        const int result = RunInputDialog(p, firstWeighing);
        // A request to clear everything is taken back before the dialog is reopened with a cleared
        // draft; left set, it would reopen the dialog after every close.
        if (p.shell.stateFlags & kClearAllRequest) {
            p.shell.stateFlags = static_cast<std::uint8_t>(p.shell.stateFlags & ~kClearAllRequest);
            ClearDraft(p);
            continue;
        }
        if (result == 0) BuildPreview(p);
        return;
    }
}

void ToggleOption(Program& p, int command) {
    const std::uint8_t bit = OptionBit(command);
    if (bit == 0) return;
    Ui* ui = p.platform.ui;
    // Tests the option before it is flipped below, so a set bit here means it is being switched
    // off. Save becomes available only with an act on the screen, whereas Restore needs none.
    if (bit == kSaveRestore && ui) {
        if (p.shell.optionFlags & kSaveRestore) {
            ui->GrayCommand(kCmdRestore);
            ui->GrayCommand(kCmdSave);
        } else {
            ui->EnableCommand(kCmdRestore);
            if (p.shell.stateFlags & kActShown) ui->EnableCommand(kCmdSave);
        }
    }
    p.shell.optionFlags ^= bit;
    if (ui) ui->CheckCommand(command, (p.shell.optionFlags & bit) != 0);
    p.shell.optionFlags |= kModeChanged;
    // Written at once, as the recipient is, so that a crash keeps the choice (the
    // exit writes it again, as before).
    if (p.shell.settingsPath.empty()) return;
    IniFileScope address(p.ini, p.shell.settingsPath);
    // Only the low seven bits are stored, so flags of 0x85 are written as 5.
    TellWriteError(p, WriteSetting(p.ini, kSetMode, FormatDecimal(p.ini, p.shell.optionFlags & 0x7F)));
}

// The entry code setting is a separate bool without an option bit, so it is named here on its own.
bool CheckableCommand(int command) { return OptionBit(command) != 0 || command == kCmdPrintEntryCode; }

void TogglePrintEntryCode(Program& p) {
    p.shell.printEntryCode = !p.shell.printEntryCode;
    if (p.platform.ui) p.platform.ui->CheckCommand(kCmdPrintEntryCode, p.shell.printEntryCode);
    // Shown at once on the act on the screen, as it will print.
    if (p.shell.stateFlags & kActShown) BuildPreview(p);
    if (p.shell.settingsPath.empty()) return;
    IniFileScope address(p.ini, p.shell.settingsPath);
    TellWriteError(p, WriteSetting(p.ini, kSetPrintCode, p.shell.printEntryCode ? "1" : "0"));
}

bool NewNumberProc(Program& p, DialogHost& host, const DialogEvent& ev) {
    if (ev.kind == DialogEventKind::Init) {
        host.SetNumber(kCurrentNumberField, NumbersOf(p).Peek());
        return true;
    }
    if (Clicked(ev, kIdOk)) {
        bool ok = false;
        const unsigned number = host.GetNumber(kNewNumberField, &ok);
        // Empty, not a number, too large or 0: the number stays. On a shared register
        // the number is every station's next one: the operator is asked first.
        ActRegister* reg = p.platform.actRegister;
        // The question comes only for a usable number, and an answer other than 0 drops the change
        // without an error.
        if (ok && number != 0 && reg && reg->Shared() &&
            ShowDialogWithText(host.GetUi(), "SHAREDNUMBER", kRegisterNumberText,
                               Cp1251FromUtf8(FillText(kSharedNewNumberText, {std::to_string(number)})),
                               ChoiceDialogProc) != 0)
            ok = false;
        if (ok) NumbersOf(p).Set(number);
        // OK and Cancel end alike because RunCommand ignores the result; an accepted number has
        // been set by now.
        host.End(0);
        return true;
    }
    if (Clicked(ev, kIdCancel)) {
        host.End(0);
        return true;
    }
    return false;
}

bool AboutBoxProc(DialogHost& host, const DialogEvent& ev) {
    // The icon control shows BigIcon, named by its template.
    if (ev.kind == DialogEventKind::Init) return true;
    if (Clicked(ev, kIdOk)) {
        host.End(0);
        return true;
    }
    return false;
}

namespace {

// The register's windows without a register this run: the operator is told why.
void TellNoRegister(Ui* ui) {
    if (ui) ShowDialogWithText(*ui, "REGOPEN", kRegisterReasonText, Cp1251FromUtf8(kRegisterNotOpen), NoticeDialogProc);
}

}  // namespace

// True means the command number is known, even when nothing could be done, for instance without a
// window or a configured scale. Only the default branch returns false, for a number that is no
// option either.
bool RunCommand(Program& p, int command) {
    FinishDeferredStart(p);
    Ui* ui = p.platform.ui;
    ShellWindow* window = p.platform.window;
    switch (command) {
    case kCmdPrepare: PrepareAct(p); return true;
    case kCmdRestore:
        // Goes before the file is read, so the earlier preview is gone even if no act is restored
        // or the restored one is refused.
        DiscardPreview(p);
        // An act file of an annulled act is not shown to be printed again as valid.
        if (RestoreActFile(p) == 1 && !RefuseAnnulledImage(p, p.act.image)) BuildPreview(p);
        return true;
    case kCmdSave: SaveActFile(p); return true;
    case kCmdSavePdf:
        if (p.shell.stateFlags & kActShown) SaveActPdf(p, p.act.image);
        return true;
    case kCmdRegister:
        // Without a register this run there is no window to open: the operator is told why.
        if (!p.platform.actRegister) {
            TellNoRegister(ui);
        } else if (window) {
            window->OpenRegisterWindow();
        }
        return true;
    case kCmdFirstWeighing:
        // The input dialog with the keyboard in the vehicle field; F8 there records it.
        if (!ScaleConfigured(p.platform.scale)) return true;
        if (!p.platform.actRegister) {
            TellNoRegister(ui);
        } else {
            PrepareAct(p, true);
        }
        return true;
    case kCmdOnTerritory:
        if (!p.platform.actRegister) {
            TellNoRegister(ui);
        } else if (ui) {
            // The dialog procedure works on this local through a reference, so it must live until
            // ShowDialog returns.
            TerritoryList list{p, {}};
            ui->ShowDialog("TERRITORY",
                           [&list](DialogHost& host, const DialogEvent& ev) { return TerritoryProc(list, host, ev); });
        }
        return true;
    case kCmdChoosePrinter: ChoosePrinter(p); return true;
    case kCmdPrint: PrintAct(p); return true;
    case kCmdExit:
        DiscardPreview(p);
        if (window) {
            window->CloseHelp();
            window->DestroyMainWindow();
        }
        return true;
    case kCmdNewNumber:
        if (ui) {
            ui->ShowDialog("NEWNUMBER",
                           [&p](DialogHost& host, const DialogEvent& ev) { return NewNumberProc(p, host, ev); });
        }
        return true;
    case kCmdRecipient:
        if (ui) {
            ui->ShowDialog("RECIPIENT",
                           [&p](DialogHost& host, const DialogEvent& ev) { return RecipientProc(p, host, ev); });
        }
        return true;
    case kCmdEditLists:
        if (ui) {
            ListEditor editor{p};
            ui->ShowDialog("LISTEDIT", [&editor](DialogHost& host, const DialogEvent& ev) {
                return ListEditorProc(editor, host, ev);
            });
        }
        return true;
    case kCmdSharedRegister:
        if (window) window->OpenSharedRegisterDialog();
        return true;
    case kCmdScale:
        if (window) window->OpenScaleSettings();
        return true;
    case kCmdPrintEntryCode: TogglePrintEntryCode(p); return true;
    case kCmdHelp:
        if (window) window->OpenHelp();
        return true;
    case kCmdAbout:
        if (ui) ui->ShowDialog("ABOUTBOX", AboutBoxProc);
        return true;
    default:
        // Options have no cases of their own; their numbers are recognised here by a nonzero bit.
        if (OptionBit(command) != 0) {
            ToggleOption(p, command);
            return true;
        }
        return false;
    }
}
