/*
 * Runs the act input dialog: events enter at InputDialogProc, whose handlers move data between the
 * controls, the row being edited (CurrentRow) and the draft's table. A combo text waits behind a
 * typed mark until its field loses the focus or an action takes it, and numbers pass the entry
 * checks before they are stored. LoadRow and CommitRow carry a row between table and editor. With
 * a configured scale, live readings, a remembered tare and a waiting first weighing can fill the
 * same fields. PrepareForPrint finally has the draft turned into an act image.
 */
#include "act/input_dialog.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "act/act_image.h"
#include "act/entry_checks.h"
#include "act/register_hooks.h"
#include "act/vehicle_memory.h"
#include "platform/cp1251.h"
#include "platform/clock.h"
#include "platform/cp1251_utf8.h"
#include "program/program.h"
#include "resources/scale_texts.h"
#include "scale/source.h"
#include "storage/string_list.h"

namespace {

// A combo, its list, the StateFlags bit for a text added to the list, and its slot.
struct ComboBinding {
    int id;
    // Index into the session's `typed` and `shown` arrays; RecallChosenVehicle uses slot 0 for the
    // supplier directly, so the numbering must not change alone.
    int slot;
    StringList ShellState::*list;
    std::uint8_t addedBit;
};

constexpr ComboBinding kCombos[] = {
    {kSupplierCombo, 0, &ShellState::supplierList, kSuppliersAdded},
    {kVehicleCombo, 1, &ShellState::vehicleList, kVehiclesAdded},
    {kGradeCombo, 2, &ShellState::gostList, kGostChanged},
};

// Null for an id that is not one of the three combos.
const ComboBinding* BindingOf(int id) {
    for (const ComboBinding& b : kCombos) {
        if (b.id == id) return &b;
    }
    return nullptr;
}

// The field that takes the combo's choice; a grade also marks the row changed.
void SetComboField(InputSession& s, const ComboBinding& b, const char* value) {
    // The value is null or an entry of the combo's list, and only the pointer is kept. A grade
    // goes to the row being edited and reaches the draft's table through CommitRow.
    ActState& act = s.p.act;
    switch (b.id) {
    case kSupplierCombo: act.draft.supplier = value; break;
    case kVehicleCombo: act.draft.vehicle = value; break;
    default:
        act.row.grade = value;
        act.rowChanged = 1;
        break;
    }
}

// A text typed into a combo or the contract field takes effect when the field loses
// the focus. Before the row editor moves and before the act is prepared, a text still
// pending in the focused field is taken as if it had lost the focus, so that Enter or
// PgDn straight after typing never leaves it out.
void TakePendingTexts(InputSession& s, DialogHost& dialog) {
    for (const ComboBinding& b : kCombos) {
        if (s.typed[b.slot]) TakeComboText(s, dialog, b.id, Notify::KillFocus);
    }
    // The contract needs no typed mark, because TakeContract compares the field with the text
    // already held.
    TakeContract(s, dialog);
}

void ShowNotice(DialogHost& dialog, TemplateName name) { dialog.GetUi().ShowDialog(name, NoticeDialogProc); }

// The Cyrillic twin (Windows-1251) of a Latin letter that looks like a plate letter, or 0.
unsigned char CyrillicTwin(unsigned char c) {
    // clang-format off
    static constexpr struct { char latin; unsigned char cyrillic; } kTwins[] = {
        {'A', 0xC0}, {'B', 0xC2}, {'E', 0xC5}, {'K', 0xCA}, {'M', 0xCC}, {'H', 0xCD},
        {'O', 0xCE}, {'P', 0xD0}, {'C', 0xD1}, {'T', 0xD2}, {'Y', 0xD3}, {'X', 0xD5},
    };
    // clang-format on
    const bool lower = c >= 'a' && c <= 'z';
    // The table holds capitals only. A small letter is looked up as its capital and the twin moved
    // back by 0x20: 'a' (0x61) finds 'A' and yields 0xC0 + 0x20 = 0xE0.
    const char upper = static_cast<char>(lower ? c - 0x20 : c);
    for (const auto& t : kTwins) {
        if (t.latin == upper) return static_cast<unsigned char>(lower ? t.cyrillic + 0x20 : t.cyrillic);
    }
    return 0;
}

std::string Cp1251Of(const char* utf8) { return Cp1251FromUtf8(utf8); }

// A heap copy of text, or null when the heap cannot supply one.
char* CopyText(Heap& heap, const std::string& text) {
    // The extra zeroed byte terminates the copy. The block belongs to the caller, which gives it
    // back with FreeBlock.
    char* copy = static_cast<char*>(heap.AllocZeroed(text.size() + 1));
    if (copy != nullptr) std::memcpy(copy, text.data(), text.size());
    return copy;
}

}  // namespace

// Read from the list at each call, so an entry appended while the dialog is open counts at once.
std::size_t ListItems::Count() const { return list->count; }

std::string_view ListItems::At(std::size_t i) const { return list->At(static_cast<std::uint32_t>(i)); }

std::string CyrillicPlate(std::string_view cp1251) {
    std::string out(cp1251);
    for (char& c : out) {
        // A byte without a twin, such as a digit, stays as it is, and the length never changes.
        if (const unsigned char twin = CyrillicTwin(static_cast<unsigned char>(c))) c = static_cast<char>(twin);
    }
    return out;
}

bool EqualUpToLookAlikes(std::string_view a, std::string_view b) {
    // A twin replaces one byte by one byte, so texts of different lengths cannot match.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        // Both sides become Cyrillic before the case is folded: Latin 'k' (0x6B) turns into 0xEA,
        // which differs from Cyrillic 0xCA in case alone.
        const unsigned char tx = CyrillicTwin(x), ty = CyrillicTwin(y);
        if (FoldCase1251(tx != 0 ? tx : x) != FoldCase1251(ty != 0 ? ty : y)) return false;
    }
    return true;
}

TemplateName InputTemplateName(const Program& p) {
    return ScaleConfigured(p.platform.scale) ? TemplateName("INPUTSCALE") : TemplateName("INPUTBOX");
}

void ShowScaleReading(InputSession& s, DialogHost& dialog) {
    const ScaleSource* scale = s.p.platform.scale;
    if (!ScaleConfigured(scale)) return;
    dialog.SetText(kScaleLine, Cp1251Of(ReadingLine(*scale).c_str()));
}

void TakeScaleWeight(InputSession& s, DialogHost& dialog, int focusId) {
    const ScaleSource* scale = s.p.platform.scale;
    if (!ScaleConfigured(scale)) return;
    int field = focusId;
    // With the focus outside the two weight fields, the reading goes to the gross while that field
    // is empty and to the tare otherwise.
    if (field != kGrossField && field != kTareField) {
        field = dialog.GetText(kGrossField, kMaxCellText).empty() ? kGrossField : kTareField;
    }
    const ScaleReading reading = scale->Current();
    const ScaleVerdict verdict = Judge(reading, scale->Connected(), scale->NowMs());
    // An unstable or otherwise refused reading changes no field; the operator is told the reason
    // instead.
    if (verdict != ScaleVerdict::Stable) {
        ShowDialogWithText(dialog.GetUi(), "SCALENOTE", kScaleNoteText, Cp1251Of(RefusalText(verdict).c_str()),
                           NoticeDialogProc);
        return;
    }
    dialog.SetText(field, std::to_string(reading.kg));
    // The field's check may correct the weight: then it is no longer the scale's.
    CurrentRow& row = s.p.act.row;
    const auto kg = static_cast<std::uint32_t>(reading.kg);
    // The check works on the text just set, while the raw reading is remembered beside its result.
    // A reading of 15800 leaves gross 15500 but scaleGross 15800, so CommitRow finds them unequal
    // and does not record the weight as the scale's.
    if (field == kGrossField) {
        CheckGross(s.p, dialog);
        row.scaleGross = kg;
    } else {
        CheckTare(s.p, dialog);
        row.scaleTare = kg;
        // This tare replaces one taken from the vehicle's memory, so that source no longer
        // applies.
        row.storedTare = kNoScaleWeight;
    }
}

void RecallChosenVehicle(InputSession& s, DialogHost& dialog) {
    if (!ScaleConfigured(s.p.platform.scale)) return;
    const ActDraft& draft = s.p.act.draft;
    // The previous vehicle's tare is dropped first, or the stored-tare key could still put it into
    // this vehicle's row.
    s.storedTare = 0;
    std::string line;
    if (draft.vehicle != nullptr) {
        const VehicleMemory m = RecallVehicle(s.p, draft.vehicle);
        // Only gaps are filled: a supplier or contract the operator has already given is kept.
        if (draft.supplier == nullptr && !m.supplier.empty()) {
            dialog.SetText(kSupplierCombo, m.supplier);
            // TakeComboText ignores a focus loss without this mark. Setting it sends the
            // remembered supplier down the same path as a typed one, including being added to the
            // list when missing.
            s.typed[0] = 1;
            TakeComboText(s, dialog, kSupplierCombo, Notify::KillFocus);
        }
        if (dialog.GetText(kContractField, kMaxFieldText).empty() && !m.contract.empty()) {
            dialog.SetText(kContractField, m.contract);
            TakeContract(s, dialog);
        }
        if (m.tare != 0) {
            s.storedTare = m.tare;
            char day[16];
            // The day is one number, year first: 20060309 gives 9, 3 and 2006, shown as
            // "09.03.2006".
            std::snprintf(day, sizeof day, "%02u.%02u.%04u", m.tareDay % 100, m.tareDay / 100 % 100, m.tareDay / 10000);
            std::string format = Cp1251Of(kStoredTareFormat);
            const std::size_t first = format.find("%s");
            format.replace(first, 2, day);
            format.replace(format.find("%s", first), 2, Cp1251Of(GroupedKg(m.tare).c_str()));
            line = format;
        }
    }
    // A first weighing of this vehicle waiting on the territory: its gross is offered.
    s.waitingEntry = 0;
    s.waitingGross = 0;
    if (draft.vehicle != nullptr && s.p.platform.actRegister != nullptr) {
        // The register's weighings hold UTF-8 while the draft holds Windows-1251, so the plate is
        // converted once before comparing.
        const std::string plate = Utf8From1251(draft.vehicle);
        for (const RegisterWeighing& w : s.p.platform.actRegister->OnTerritory()) {
            if (w.vehicle != plate) continue;
            // The loop does not stop at a match: with several weighings of one vehicle, the last
            // one visited is the one offered, and its text stands first in the line.
            s.waitingEntry = w.entry;
            s.waitingGross = w.gross;
            std::string format = Cp1251Of(kWaitingGrossFormat);
            const std::size_t first = format.find("%s");
            format.replace(first, 2, Cp1251Of(GroupedKg(w.gross).c_str()));
            // Characters 11 to 15 are the time of day, so "2006-03-09 09:05" gives "09:05"; a
            // shorter text is shown whole.
            format.replace(format.find("%s", first), 2, w.moment.size() >= 16 ? w.moment.substr(11, 5) : w.moment);
            line = line.empty() ? format : format + "; " + line;
        }
    }
    dialog.SetText(kStoredTareText, line);
}

void RecordFirstWeighing(InputSession& s, DialogHost& dialog) {
    const ScaleSource* scale = s.p.platform.scale;
    if (!ScaleConfigured(scale)) return;
    // A plate typed just before the key is still pending and would otherwise be missed by the
    // vehicle test below.
    TakePendingTexts(s, dialog);
    const auto notice = [&](const std::string& cp1251) {
        ShowDialogWithText(dialog.GetUi(), "SCALENOTE", kScaleNoteText, cp1251, NoticeDialogProc);
    };
    const ActDraft& draft = s.p.act.draft;
    if (draft.vehicle == nullptr) {
        notice(Cp1251Of(kFirstWeighingNoVehicle));
        return;
    }
    const ScaleReading reading = scale->Current();
    const ScaleVerdict verdict = Judge(reading, scale->Connected(), scale->NowMs());
    if (verdict != ScaleVerdict::Stable) {
        notice(Cp1251Of(RefusalText(verdict).c_str()));
        return;
    }
    RegisterWeighing w;
    w.vehicle = Utf8From1251(draft.vehicle);
    if (draft.supplier != nullptr) w.supplier = Utf8From1251(draft.supplier);
    if (s.p.act.row.grade != nullptr) w.grade = Utf8From1251(s.p.act.row.grade);
    w.gross = static_cast<std::uint32_t>(reading.kg);
    ActRegister* reg = s.p.platform.actRegister;
    // A missing register and a failed write end alike: the operator learns that the weighing was
    // not kept, and nothing else changes.
    if (reg == nullptr || !reg->RecordFirstWeighing(w, s.p.platform.clock->Now())) {
        notice(Cp1251Of(kFirstWeighingNotKept));
        return;
    }
    std::string text = Cp1251Of(kFirstWeighingDone);
    const std::size_t first = text.find("%s");
    text.replace(first, 2, draft.vehicle);
    // The search resumes behind the inserted plate, so a "%s" inside the vehicle's own text is not
    // taken for the second placeholder.
    text.replace(text.find("%s", first + std::strlen(draft.vehicle)), 2, Cp1251Of(GroupedKg(w.gross).c_str()));
    notice(text);
    // Marking the vehicle as recalled spares a second recall when its field loses the focus. The
    // recall below renews the line so that it includes the weighing just recorded.
    s.recalledVehicle = draft.vehicle;
    RecallChosenVehicle(s, dialog);
}

bool TakeWaitingGross(InputSession& s, DialogHost& dialog) {
    // False reports the function key as unhandled when no weighing is waiting.
    if (!ScaleConfigured(s.p.platform.scale) || s.waitingEntry == 0) return false;
    dialog.SetText(kGrossField, std::to_string(s.waitingGross));
    CheckGross(s.p, dialog);
    // Weighed on the scale on arrival.
    s.p.act.row.scaleGross = s.waitingGross;
    // Remembered until PrepareForPrint has made the act; only then is the weighing closed in the
    // register.
    s.takenWeighing = s.waitingEntry;
    return true;
}

bool TakeStoredTare(InputSession& s, DialogHost& dialog) {
    if (!ScaleConfigured(s.p.platform.scale) || s.storedTare == 0) return false;
    dialog.SetText(kTareField, std::to_string(s.storedTare));
    CurrentRow& row = s.p.act.row;
    // The check comes first because it may correct the tare; CommitRow records the stored source
    // only if the held tare still equals storedTare. scaleTare is cleared because a match with the
    // scale would take precedence there.
    CheckTare(s.p, dialog);
    row.storedTare = s.storedTare;
    row.scaleTare = kNoScaleWeight;
    return true;
}

void FillDialog(InputSession& s, DialogHost& dialog) {
    Program& p = s.p;
    const ActDraft& draft = p.act.draft;
    // The combos read the lists where they lie: while the dialog runs the lists only
    // grow (a new text is appended, and added to its combo too).
    for (const ComboBinding& b : kCombos) {
        s.shown[b.slot].list = &(p.shell.*b.list);
        dialog.ShowItems(b.id, s.shown[b.slot]);
    }
    if (draft.supplier != nullptr) dialog.SetText(kSupplierCombo, draft.supplier);
    if (draft.vehicle != nullptr) dialog.SetText(kVehicleCombo, draft.vehicle);
    if (draft.contract != nullptr) dialog.SetText(kContractField, draft.contract);
    // Rows count from 1 in the cell ids and from 0 in the draft.
    for (std::uint32_t r = 1; r <= draft.rowCount && r <= 5; ++r) {
        const ActRow& row = draft.rows[r - 1];
        dialog.SetText(CellId(r, 0), row.grade != nullptr ? row.grade : "");
        dialog.SetText(CellId(r, 1), std::to_string(row.gross));
        dialog.SetText(CellId(r, 2), std::to_string(row.tare));
        dialog.SetText(CellId(r, 3), std::to_string(row.contamination));
    }
    // The editor opens on the last filled row, or on row 1 of an empty draft. The cells have to be
    // filled by now, because LoadRow copies its fields from them.
    LoadRow(s, dialog, draft.rowCount == 0 ? 1 : draft.rowCount);
}

// Brings row `n`, 1 to 5, into the editor. It may be the empty place after the last filled row,
// which then serves for a new row.
void LoadRow(InputSession& s, DialogHost& dialog, std::uint32_t n) {
    ActState& act = s.p.act;
    act.row.rowNumber = n;
    act.rowChanged = 0;
    dialog.SetNumber(kRowNumberField, n);
    const ActRow& row = act.draft.rows[n - 1];
    act.row.grade = row.grade;
    act.row.gross = row.gross;
    act.row.tare = row.tare;
    act.row.contamination = row.contamination;
    // A marked source brings its weight back as the reference to compare with, so a later edit to
    // another value makes CommitRow drop the mark.
    act.row.scaleGross = (row.weightSources & kGrossFromScale) ? row.gross : kNoScaleWeight;
    act.row.scaleTare = (row.weightSources & kTareFromScale) ? row.tare : kNoScaleWeight;
    act.row.storedTare = (row.weightSources & kTareStored) ? row.tare : kNoScaleWeight;
    // The grade combo shows the first entry that begins with the cell's text; the row
    // keeps its own grade.
    const std::string grade = dialog.GetText(CellId(n, 0), kMaxCellText);
    dialog.SetCurrentItem(kGradeCombo, grade.empty() ? -1 : dialog.FindItemPrefix(kGradeCombo, grade));
    // The fields take the cells' text rather than the numbers, so the cells of a row not yet
    // entered give empty fields instead of zeros.
    dialog.SetText(kGrossField, dialog.GetText(CellId(n, 1), kMaxCellText));
    dialog.SetText(kTareField, dialog.GetText(CellId(n, 2), kMaxCellText));
    dialog.SetText(kContaminationField, dialog.GetText(CellId(n, 3), kMaxCellText));
}

// Writes the editor's row to the table at act.row.rowNumber, in the draft and in the cells.
// rowCount is left to the callers, which raise it for a new row.
void CommitRow(InputSession& s, DialogHost& dialog) {
    ActState& act = s.p.act;
    const std::uint32_t n = act.row.rowNumber;
    act.rowChanged = 0;
    ActRow& row = act.draft.rows[n - 1];
    row.grade = act.row.grade;
    row.gross = act.row.gross;
    row.tare = act.row.tare;
    row.contamination = act.row.contamination;
    // Sources follow from comparing values, so typing over a scale weight loses its mark without
    // further bookkeeping. A tare equal to both the scale's and the stored one counts as the
    // scale's.
    const bool tareFromScale = act.row.tare == act.row.scaleTare;
    row.weightSources = static_cast<std::uint8_t>((act.row.gross == act.row.scaleGross ? kGrossFromScale : 0) |
                                                  (tareFromScale ? kTareFromScale : 0) |
                                                  (!tareFromScale && act.row.tare == act.row.storedTare ? kTareStored : 0));
    dialog.SetText(CellId(n, 0), row.grade != nullptr ? row.grade : "");
    dialog.SetText(CellId(n, 1), dialog.GetText(kGrossField, kMaxCellText));
    std::string tare = dialog.GetText(kTareField, kMaxCellText);
    // A real row shows an omitted tare as 0, while a cleared row, which has no grade, keeps its
    // cell empty.
    if (tare.empty() && row.grade != nullptr) {
        tare.push_back('0');  // not tare = "0": GCC 12 at -O3 warns falsely (-Wrestrict)
        dialog.SetText(kTareField, tare);
    }
    dialog.SetText(CellId(n, 2), tare);
    dialog.SetText(CellId(n, 3), dialog.GetText(kContaminationField, kMaxCellText));
}

void EnterRow(InputSession& s, DialogHost& dialog) {
    ActState& act = s.p.act;
    TakePendingTexts(s, dialog);
    // The checks may themselves set rowChanged, for instance when a number was typed and Enter
    // pressed in the same field, so the flag is read after them.
    CheckAll(s.p, dialog);
    if (act.rowChanged == 0) return;
    if (RowIsComplete(act.row)) {
        CommitRow(s, dialog);
        // Entering the empty place after the last row extends the table by one; a row inside it is
        // simply replaced.
        if (act.row.rowNumber > act.draft.rowCount) act.draft.rowCount = act.row.rowNumber;
    } else {
        ShowNotice(dialog, "REFUSE");
    }
}

// True lets the caller move on. Only a changed but incomplete row can hold the operator back, when
// the answer is to continue with it.
bool ConfirmLeaveRow(InputSession& s, DialogHost& dialog) {
    Program& p = s.p;
    ActState& act = p.act;
    // With the reminder off, changes not entered into the table are left behind without a
    // question.
    if ((p.shell.optionFlags & kRemindUnfinished) == 0) return true;
    CheckAll(p, dialog);
    if (act.rowChanged == 0) return true;
    if (!RowIsComplete(act.row)) {
        // 0 "Проигнорировать информацию", 1 "Продолжить подготовку".
        return dialog.GetUi().ShowDialog("APPEND", ChoiceDialogProc) == 0;
    }
    // 0 "Проигнорировать информацию", 1 "Записать строку в таблицу".
    if (dialog.GetUi().ShowDialog("TRANSFER", ChoiceDialogProc) != 0) {
        CommitRow(s, dialog);
        if (act.row.rowNumber > act.draft.rowCount) act.draft.rowCount = act.row.rowNumber;
    }
    return true;
}

void StepRow(InputSession& s, DialogHost& dialog, int direction) {
    const ActState& act = s.p.act;
    const std::uint32_t n = act.row.rowNumber;
    std::uint32_t target;
    if (direction < 0) {
        if (n <= 1) return;
        target = n - 1;
    } else {
        // The way forward ends at row 5 or at the first empty place: with two filled rows, row 3
        // can be reached, but row 4 only once row 3 is entered.
        if (n >= 5 || n > act.draft.rowCount) return;
        target = n + 1;
    }
    // A pending grade marks the row changed when taken, so it has to be taken before
    // ConfirmLeaveRow looks at that flag.
    TakePendingTexts(s, dialog);
    if (!ConfirmLeaveRow(s, dialog)) return;
    LoadRow(s, dialog, target);
}

void ClearRow(InputSession& s, DialogHost& dialog) {
    ActState& act = s.p.act;
    const std::uint32_t n = act.row.rowNumber;
    const std::uint32_t c = act.draft.rowCount;
    // Later rows move up by loading one and committing it under the number before it. With three
    // rows and row 1 cleared, row 2 goes to 1 and row 3 to 2, then the old row 3 is emptied and
    // rowCount becomes 2.
    for (std::uint32_t i = n; i < c; ++i) {
        LoadRow(s, dialog, i + 1);
        act.row.rowNumber = i;
        CommitRow(s, dialog);
    }
    act.row.grade = nullptr;
    act.row.gross = act.row.tare = act.row.contamination = 0;
    act.row.scaleGross = act.row.scaleTare = act.row.storedTare = kNoScaleWeight;
    dialog.SetCurrentItem(kGradeCombo, -1);
    dialog.SetText(kGrossField, "");
    dialog.SetText(kTareField, "");
    dialog.SetText(kContaminationField, "");
    if (n <= c) {
        // The freed last place is overwritten with the emptied editor, in the draft and in its
        // cells; otherwise its old contents would return when that place is opened for a new row.
        act.row.rowNumber = c;
        CommitRow(s, dialog);
        act.draft.rowCount = c - 1;
    } else {
        // The place of a new row: nothing is left to remind of.
        act.rowChanged = 0;
    }
    // The operator stays at the same number. If the last row was cleared, that is now the place of
    // a new row and the fields stay empty.
    act.row.rowNumber = n;
    if (n <= act.draft.rowCount) LoadRow(s, dialog, n);
}

void TakeComboText(InputSession& s, DialogHost& dialog, int comboId, Notify code) {
    const ComboBinding* b = BindingOf(comboId);
    if (b == nullptr) return;
    Program& p = s.p;
    StringList& list = p.shell.*b->list;
    std::uint8_t& typed = s.typed[b->slot];
    std::uint32_t found = 0;
    switch (code) {
    // Typing only sets the mark; looking the text up now would append unfinished words to the
    // list.
    case Notify::EditChange: typed = 1; return;
    case Notify::SelChange: {
        const int index = dialog.CurrentItem(comboId);
        const char* value = nullptr;
        // The item is looked up by its text so that the field points at the list's own entry.
        // Without a selection the value stays null.
        if (index >= 0) value = Find(list, dialog.ItemText(comboId, index).c_str(), found);
        SetComboField(s, *b, value);
        typed = 0;
        return;
    }
    case Notify::KillFocus: {
        // An untouched combo is skipped, because storing a grade again would mark the row changed.
        if (!typed) return;
        std::string text = dialog.GetText(comboId, kMaxFieldText);
        // Plates are Cyrillic: Latin look-alikes typed on a Latin layout become their twins.
        if (comboId == kVehicleCombo) {
            std::string plate = CyrillicPlate(text);
            if (plate != text) {
                text = std::move(plate);
                dialog.SetText(comboId, text);
            }
        }
        const char* value = nullptr;
        if (!text.empty()) {
            // An exact match is tried first, so it wins over an earlier entry that differs only in
            // case or look-alikes.
            value = Find(list, text.c_str(), found);
            // A text that differs from entries only in letter case or by look-alike
            // Latin and Cyrillic letters takes the first of them, and the combo shows
            // it as the act will.
            for (std::uint32_t i = 0; value == nullptr && i < list.count; ++i) {
                if (EqualUpToLookAlikes(list.At(i), text)) {
                    value = list.At(i);
                    // Combo items stand in the order of the list, so the list index serves for
                    // both, within the combo's item count.
                    if (static_cast<int>(i) < dialog.ItemCount(comboId))
                        dialog.SetCurrentItem(comboId, static_cast<int>(i));
                }
            }
            if (value == nullptr) {
                value = Append(p.heap, list, text.c_str());
                if (value != nullptr) {
                    // List and combo grow together, which keeps their indexes equal.
                    dialog.AddItem(comboId, text);
                    p.shell.stateFlags |= b->addedBit;
                }
            }
        }
        // An emptied field arrives here with null and so clears the earlier choice.
        SetComboField(s, *b, value);
        typed = 0;
        return;
    }
    default: return;
    }
}

void TakeContract(InputSession& s, DialogHost& dialog) {
    Program& p = s.p;
    ActDraft& draft = p.act.draft;
    const std::string text = dialog.GetText(kContractField, kMaxFieldText);
    if (draft.contract != nullptr) {
        // An unchanged contract keeps its block; any other text, the empty one included, releases
        // it first.
        if (!text.empty() && text == draft.contract) return;
        p.heap.FreeBlock(draft.contract);
        draft.contract = nullptr;
    }
    if (!text.empty()) draft.contract = CopyText(p.heap, text);
}

void PrepareForPrint(InputSession& s, DialogHost& dialog) {
    TakePendingTexts(s, dialog);
    if (!ConfirmLeaveRow(s, dialog)) return;
    // A number the register already holds for this year is asked about first.
    const ActDraft& draft = s.p.act.draft;
    // A draft without supplier or rows skips the question, since AssembleImage refuses it anyway.
    if (draft.supplier != nullptr && draft.rowCount != 0 && !ConfirmNumberNotInRegister(s.p)) return;
    if (!AssembleImage(s.p)) return;
    // The first weighing this act completes leaves the territory's list.
    if (s.takenWeighing != 0 && s.p.platform.actRegister != nullptr) {
        // Closed only after the image has been made, so a refused act leaves the weighing waiting.
        s.p.platform.actRegister->CloseWeighing(s.takenWeighing, kWeighingClosedByAct, s.p.platform.clock->Now());
        s.takenWeighing = 0;
    }
    dialog.End(0);
}

bool InputDialogProc(InputSession& s, DialogHost& dialog, const DialogEvent& ev) {
    if (ev.kind == DialogEventKind::Init) {
        FillDialog(s, dialog);
        if (ScaleConfigured(s.p.platform.scale)) {
            // From here on the scale's watch callback can refresh the reading line; before this it
            // finds no host and does nothing.
            s.scaleHost = &dialog;
            ShowScaleReading(s, dialog);
            s.recalledVehicle = s.p.act.draft.vehicle;
            RecallChosenVehicle(s, dialog);
            // The operator cannot type weights in this mode; the function keys still set them
            // through SetText.
            if (s.p.platform.scale->Settings().onlyFromScale) {
                dialog.SetReadOnly(kGrossField, true);
                dialog.SetReadOnly(kTareField, true);
            }
            if (s.firstWeighing) {
                dialog.SetFocus(kVehicleCombo);
                // False because the focus has been placed here already.
                return false;
            }
        }
        return true;  // the focus goes to the first tab stop, the supplier combo
    }
    if (ev.kind == DialogEventKind::FunctionKey) {
        if (!ScaleConfigured(s.p.platform.scale)) return false;
        bool handled = true;
        // Raised while a handler runs: a notice takes the focus from the field, and the resulting
        // KillFocus would otherwise start another check in the middle of this one.
        ++s.busy;
        // `delta` tells which key was pressed and `id` which control has the focus.
        if (ev.delta == 9) TakeScaleWeight(s, dialog, ev.id);
        else if (ev.delta == 6) handled = TakeStoredTare(s, dialog);
        else if (ev.delta == 7) handled = TakeWaitingGross(s, dialog);
        else if (ev.delta == 8) RecordFirstWeighing(s, dialog);
        else handled = false;
        --s.busy;
        return handled;
    }
    if (ev.kind == DialogEventKind::Step) {
        if (ev.id != kRowArrows) return false;
        ++s.busy;
        // Whatever the size of the step, the editor moves by one row.
        StepRow(s, dialog, ev.delta < 0 ? -1 : 1);
        --s.busy;
        return true;
    }
    if (ev.kind != DialogEventKind::Command) return false;
    // A focus loss while one of this dialog's notices is open is the notice's doing.
    if (ev.code == Notify::KillFocus && s.busy > 0) return true;

    bool handled = true;
    ++s.busy;
    switch (ev.id) {
    case kSupplierCombo:
    case kVehicleCombo:
    case kGradeCombo:
        if (ev.code == Notify::EditChange || ev.code == Notify::SelChange || ev.code == Notify::KillFocus)
            TakeComboText(s, dialog, ev.id, ev.code);
        else handled = false;
        // The vehicle chosen, once the operator leaves its field.
        if (ev.id == kVehicleCombo && ev.code == Notify::KillFocus && s.p.act.draft.vehicle != s.recalledVehicle) {
            // Entries are compared by address, and the new one is noted before the recall, so
            // leaving the field again with the same vehicle does not repeat it.
            s.recalledVehicle = s.p.act.draft.vehicle;
            RecallChosenVehicle(s, dialog);
        }
        break;
    case kContractField:
        if (ev.code == Notify::KillFocus) TakeContract(s, dialog);
        else handled = false;
        break;
    case kGrossField:
        if (ev.code == Notify::KillFocus) CheckGross(s.p, dialog);
        else handled = false;
        break;
    case kTareField:
        if (ev.code == Notify::KillFocus) CheckTare(s.p, dialog);
        else handled = false;
        break;
    case kContaminationField:
        if (ev.code == Notify::KillFocus) CheckContamination(s.p, dialog);
        else handled = false;
        break;
    case kClearRowButton:
        if (ev.code == Notify::Clicked) ClearRow(s, dialog);
        else handled = false;
        break;
    case kEnterRowButton:
        if (ev.code == Notify::Clicked) EnterRow(s, dialog);
        else handled = false;
        break;
    case kIdOk:
        if (ev.code == Notify::Clicked) PrepareForPrint(s, dialog);
        else handled = false;
        break;
    case kIdCancel:
        // Closes without touching the draft, so rows already entered stay in it.
        if (ev.code == Notify::Clicked) dialog.End(1);
        else handled = false;
        break;
    case kClearAllButton:
        if (ev.code == Notify::Clicked) {
            // Nothing is cleared here. The dialog ends with the same 0 as after a new act, and
            // this flag tells the two apart.
            s.p.shell.stateFlags |= kClearAllRequest;
            dialog.End(0);
        } else {
            handled = false;
        }
        break;
    default: handled = false; break;
    }
    // No case returns early, so the count raised before the switch is lowered again on each path.
    --s.busy;
    return handled;
}
