#include "act/act_image.h"

#include <cstring>

#include "act/register_hooks.h"

#include "platform/clock.h"
#include "platform/ui.h"
#include "program/list_saves.h"
#include "program/program.h"
#include "program/program_writes.h"
#include "program/text_judge.h"
#include "resources/act_date_texts.h"
#include "resources/act_texts.h"
#include "resources/ids.h"
#include "resources/settings.h"
#include "resources/shell_texts.h"
#include "storage/ini_access.h"

std::string ActDateText(const LocalDateTime& t) {
    // A month the clock cannot give is held to the nearest real one.
    const int month = t.month < 1 ? 1 : t.month > 12 ? 12 : t.month;
    std::string out = std::to_string(t.day);
    out += ' ';
    out += kMonthGenitive1251[month - 1];
    out += ' ';
    std::string year = std::to_string(t.year);
    if (year.size() < 4) year.insert(0, 4 - year.size(), '0');
    out += year;
    out += kYearSuffix1251;
    out += '(';
    out += std::to_string(t.hour);
    out += ':';
    if (t.minute < 10) out += '0';
    out += std::to_string(t.minute);
    out += ')';
    return out;
}

namespace {

// TOOLONG names the field whose text cannot be printed legibly.
void ShowTooLong(Ui& ui, const IllegibleText& text) {
    std::string field = text.label;
    if (text.row != 0) field.append(kFieldRowJoin).append(std::to_string(text.row));
    ShowDialogWithText(ui, "TOOLONG", kTooLongField, field, NoticeDialogProc);
}

// A refused supplier, vehicle or grade typed in this run leaves its list again.
void ForgetRefusedEntry(Program& p, const IllegibleText& bad) {
    const ActDraft& d = p.act.draft;
    if (bad.label == kLabelSupplier) {
        ForgetUnwrittenEntry(p, ListKind::kSuppliers, d.supplier);
    } else if (bad.label == kLabelVehicle) {
        ForgetUnwrittenEntry(p, ListKind::kVehicles, d.vehicle);
    } else if (bad.label == kHeaderGradeName && bad.row >= 1 && bad.row <= d.rowCount) {
        ForgetUnwrittenEntry(p, ListKind::kGrades, d.rows[bad.row - 1].grade);
    }
}

}  // namespace

bool RecipientPrintable(Program& p, const std::string& recipient) {
    TextJudge* judge = p.platform.textJudge;
    if (judge == nullptr) return true;
    const IllegibleText bad = judge->Judge(p, ActImage{}, recipient);  // no act: the recipient alone
    if (bad.label == nullptr) return true;
    if (p.platform.ui) ShowTooLong(*p.platform.ui, bad);
    return false;
}

std::string ReadRecipient(Program& p) {
    const IniFileScope address(p.ini, p.shell.settingsPath);
    return ReadSettingText(p.ini, kSetDst);
}

bool AssembleImage(Program& p) {
    const ActDraft& draft = p.act.draft;
    Ui& ui = *p.platform.ui;
    if (draft.supplier == nullptr || draft.rowCount == 0) {
        ui.ShowDialog("REFUSETAB", NoticeDialogProc);
        return false;
    }
    const std::uint32_t rowCount = draft.rowCount > kImageMaxRows ? kImageMaxRows : draft.rowCount;

    // The texts in pool order; a row without a grade (never entered so) gets an empty text.
    const std::string date = ActDateText(p.platform.clock->Now());
    const char* texts[4 + 5];
    std::uint32_t field[4 + 5];
    std::uint32_t n = 0;
    auto add = [&](const char* text, std::uint32_t offset) {
        texts[n] = text;
        field[n] = offset;
        ++n;
    };
    add(date.c_str(), kImageDateText);
    add(draft.supplier, kImageSupplier);
    if (draft.contract != nullptr) add(draft.contract, kImageContract);
    if (draft.vehicle != nullptr) add(draft.vehicle, kImageVehicle);
    for (std::uint32_t r = 0; r < rowCount; ++r) {
        const char* grade = draft.rows[r].grade;
        add(grade != nullptr ? grade : "", ImageRowField(r, kRowGrade));
    }

    // Room: the pool ends where the act file's trailer must still fit.
    const std::uint32_t poolStart = kImageRows + kImageRowSize * rowCount;
    std::size_t need = 0;
    for (std::uint32_t i = 0; i < n; ++i) need += std::strlen(texts[i]) + 1;
    if (need > kActImageSize - kImageTrailerSize - poolStart) {
        ui.ShowDialog("NOROOM", NoticeDialogProc);
        return false;
    }

    ActImage image;
    // The number the act is to get; the one it is given is written in when it is.
    WriteU32(image, kImageActNumber, NumbersOf(p).Peek());
    WriteU32(image, kImageRowCount, rowCount);
    for (std::uint32_t r = 0; r < rowCount; ++r) {
        WriteU32(image, ImageRowField(r, kRowGross), draft.rows[r].gross);
        WriteU32(image, ImageRowField(r, kRowTare), draft.rows[r].tare);
        WriteU32(image, ImageRowField(r, kRowContamination), draft.rows[r].contamination);
    }
    std::uint32_t pos = poolStart;
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::size_t len = std::strlen(texts[i]) + 1;
        std::memcpy(image.bytes + pos, texts[i], len);
        WriteU32(image, field[i], pos);
        pos += static_cast<std::uint32_t>(len);
    }
    WriteU32(image, kImageFreePos, pos);

    // A text that even condensed to half its width does not fit its place on the
    // printed act is refused before the number is used.
    // The recipient read once: what is judged is what the register keeps.
    const std::string recipient = ReadRecipient(p);
    if (TextJudge* judge = p.platform.textJudge) {
        const IllegibleText bad = judge->Judge(p, image, recipient);
        if (bad.label != nullptr) {
            ForgetRefusedEntry(p, bad);
            ShowTooLong(ui, bad);
            return false;
        }
    }

    return GiveNumberAndRecord(p, image, recipient);
}
