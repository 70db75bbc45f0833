/*
 * Stops annulled acts from being used as valid, annuls an act for a typed reason and starts a
 * replacement from an annulled one. Everything rests on the register: each entry point looks the
 * act up first and decides by its annulled flag. The two refusing functions return true when the
 * act must be stopped, so false also covers an absent register or an act not found. Annulling and
 * correcting need a user interface and return false without one.
 */
#include "shell/act_annulment.h"

#include <string>

#include "act/act.h"
#include "act/act_image.h"
#include "platform/clock.h"
#include "platform/cp1251_utf8.h"
#include "platform/ui.h"
#include "program/program.h"
#include "register/register_entry.h"
#include "register/text_utf8.h"
#include "render/preview.h"
#include "resources/ids.h"
#include "resources/register_texts.h"
#include "resources/window_texts.h"
#include "shell/commands.h"

namespace {

constexpr std::size_t kMaxReason = 200;

void TellNote(Ui& ui, const std::string& utf8) {
    ShowDialogWithText(ui, "REGNOTE", kRegisterReasonText, Cp1251FromUtf8(utf8), NoticeDialogProc);
}

void TellNote(Program& p, const std::string& utf8) {
    if (p.platform.ui) TellNote(*p.platform.ui, utf8);
}

bool FetchAct(Program& p, std::int64_t entry, RegisterAct& act, ActImage* image = nullptr) {
    ActRegister* reg = p.platform.actRegister;
    return reg != nullptr && reg->Fetch(entry, &act, image);
}

// Ends with 0 only after the register has accepted the annulment and with 1 on cancel;
// AnnulActWithReason goes by that result.
bool AnnulDialogProc(Program& p, const RegisterAct& act, DialogHost& host, const DialogEvent& ev) {
    if (ev.kind == DialogEventKind::Init) {
        host.SetText(kAnnulActText, Cp1251FromUtf8(FillText(kAnnulActLine, {std::to_string(act.number), act.dateText,
                                                                             act.supplier})));
        return true;  // the keyboard goes to the first tab stop, the reason field
    }
    if (Clicked(ev, kIdOk)) {
        const std::string reason = host.GetText(kAnnulReasonField, kMaxReason);
        // Only spaces are trimmed; a reason made of nothing else counts as empty and returns the
        // keyboard to the field.
        const std::size_t first = reason.find_first_not_of(' '), last = reason.find_last_not_of(' ');
        if (first == std::string::npos) {
            TellNote(host.GetUi(), kAnnulNoReason);
            host.SetFocus(kAnnulReasonField);
            return true;
        }
        ActRegister* reg = p.platform.actRegister;
        const LocalDateTime now = p.platform.clock ? p.platform.clock->Now() : LocalDateTime{};
        // A refusal leaves the dialog open, so the operator can retry or cancel.
        if (reg == nullptr || !reg->AnnulAct(act.entry, Utf8From1251(reason.substr(first, last - first + 1)), now)) {
            TellNote(host.GetUi(), reg != nullptr ? reg->LastError() : std::string());
            return true;
        }
        host.End(0);
        return true;
    }
    if (Clicked(ev, kIdCancel)) {
        host.End(1);
        return true;
    }
    return false;
}

void TellAnnulled(Program& p, const RegisterAct& act) {
    TellNote(p, FillText(kAnnulledRefused,
                         {std::to_string(act.number), MomentShown(act.annulledMoment), act.annulReason}));
}

}  // namespace

bool RefuseAnnulledAct(Program& p, std::int64_t entry) {
    RegisterAct act;
    if (!FetchAct(p, entry, act) || !act.annulled) return false;
    TellAnnulled(p, act);
    return true;
}

bool RefuseAnnulledImage(Program& p, const ActImage& image) {
    ActRegister* reg = p.platform.actRegister;
    const ActRecord record = DecodeAct(image);
    const RegisterDay day = DayFromDateText(std::string(record.date.text));
    RegisterAct act;
    ActImage kept;
    // A matching number is not enough: the stored image is fetched and compared too, so a
    // different act that shares the number is not refused. The order matters, because FindNumber
    // fills in the act whose flag and entry the later tests use.
    if (reg == nullptr || day == 0 || !reg->FindNumber(record.number, static_cast<int>(day / 10000), &act) ||
        !act.annulled || !reg->Fetch(act.entry, nullptr, &kept) || !SameAct(image, kept))
        return false;
    TellAnnulled(p, act);
    return true;
}

bool AnnulActWithReason(Program& p, std::int64_t entry) {
    RegisterAct act;
    ActImage image;
    if (!p.platform.ui || !FetchAct(p, entry, act, &image)) return false;
    if (act.annulled) {
        TellNote(p, FillText(kRegisterAlreadyAnnulled, {std::to_string(act.number)}));
        return false;
    }
    if (p.platform.ui->ShowDialog("REGANNUL", [&](DialogHost& host, const DialogEvent& ev) {
            return AnnulDialogProc(p, act, host, ev);
        }) != 0)
        return false;
    // Shown in the main window, it would still print as valid: it leaves the screen.
    if ((p.shell.stateFlags & kActShown) && SameAct(image, p.act.image)) DiscardPreview(p);
    return true;
}

bool CorrectAnnulledAct(Program& p, std::int64_t entry, const std::function<void()>& leave) {
    RegisterAct act;
    ActImage image;
    if (!p.platform.ui || !FetchAct(p, entry, act, &image)) return false;
    if (!act.annulled) {
        TellNote(p, FillText(kCorrectInForce, {std::to_string(act.number)}));
        return false;
    }
    // Called only after both refusals are past, so an act that cannot be corrected never triggers
    // it.
    if (leave) leave();
    DraftFromImage(p, image);
    p.act.replaces = entry;
    // The last argument keeps the auto-clear option from wiping the draft just filled.
    PrepareAct(p, false, true);
    // Whether "Подготовить для печати" made a new act of it (the replacement is then recorded).
    const bool prepared = p.act.replaces == 0;
    // Cleared even after a cancelled dialog, or the next act prepared could carry this entry as
    // the one it replaces.
    p.act.replaces = 0;
    return prepared;
}
