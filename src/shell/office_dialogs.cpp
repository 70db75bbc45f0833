#include "shell/office_dialogs.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "act/act_image.h"
#include "platform/cp1251.h"
#include "platform/heap.h"
#include "platform/ui.h"
#include "program/program.h"
#include "program/program_writes.h"
#include "resources/ini_names.h"
#include "resources/settings.h"
#include "storage/ini_access.h"
#include "storage/string_list.h"

namespace {

constexpr std::size_t kMaxValue = 255;  // what a read gives back of a value

std::string Trimmed(const std::string& text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    std::size_t from = 0, to = text.size();
    while (from < to && blank(text[from])) ++from;
    while (to > from && blank(text[to - 1])) --to;
    return text.substr(from, to - from);
}

// The entries of the list that its file may hold: with NoSaveSuppliers or
// NoSaveVehicles on, those typed in this run stay out of it.
std::uint32_t FileEntries(const Program& p, ListKind kind, const StringList& list) {
    const ListPlace& place = PlaceOf(kind);
    if (place.noSaveBit != 0 && (p.shell.optionFlags & place.noSaveBit) != 0)
        return std::min(list.count, p.shell.writtenCount[static_cast<int>(kind)]);
    return list.count;
}

// The file's part of the list as it is to be, written first; the program's list
// follows only once its file holds it, so a failed write changes nothing.
ListChange Commit(Program& p, ListKind kind, const std::vector<std::string>& texts, std::uint32_t previousCount) {
    Heap scratch;
    StringList contents;
    if (AppendAll(scratch, contents, texts) != texts.size()) return ListChange::kFailed;
    if (SaveEditedList(p, kind, contents, previousCount) != 0) return ListChange::kFailed;
    return ListChange::kDone;
}

// The first `count` entries of the list.
std::vector<std::string> TextsOf(const StringList& list, std::uint32_t count) {
    std::vector<std::string> texts;
    texts.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) texts.emplace_back(list.At(i));
    return texts;
}

ListKind KindOf(int box) {
    switch (box) {
    case kVehicleBox: return ListKind::kVehicles;
    case kGradeBox: return ListKind::kGrades;
    default: return ListKind::kSuppliers;
    }
}

bool IsListBox(int id) { return id == kSupplierBox || id == kVehicleBox || id == kGradeBox; }

void Fill(ListEditor& e, DialogHost& host, int box, int select) {
    const StringList& list = ListOf(e.p, KindOf(box));
    host.ClearItems(box);
    // In one insertion: a list of years holds many thousands of entries.
    std::vector<std::string_view> texts;
    texts.reserve(list.count);
    for (std::uint32_t i = 0; i < list.count; ++i) texts.emplace_back(list.At(i));
    host.AddItems(box, texts);
    const int count = static_cast<int>(list.count);
    host.SetCurrentItem(box, count == 0 ? -1 : std::clamp(select, 0, count - 1));
}

// The field shows the chosen entry of the active list.
void ShowChosen(ListEditor& e, DialogHost& host) {
    const int index = host.CurrentItem(e.activeBox);
    host.SetText(kEntryField, index < 0 ? std::string() : host.ItemText(e.activeBox, index));
    e.editing = false;
}

void BeginEdit(ListEditor& e, DialogHost& host) {
    if (host.CurrentItem(e.activeBox) < 0) return;
    ShowChosen(e, host);
    e.editing = true;
    host.SetFocus(kEntryField);
}

void EndEdit(ListEditor& e, DialogHost& host) {
    ShowChosen(e, host);
    host.SetFocus(e.activeBox);
}

void ApplyEdit(ListEditor& e, DialogHost& host) {
    const int index = host.CurrentItem(e.activeBox);
    if (index < 0) {
        EndEdit(e, host);
        return;
    }
    switch (ChangeListEntry(e.p, KindOf(e.activeBox), static_cast<std::uint32_t>(index),
                            host.GetText(kEntryField, kMaxValue))) {
    case ListChange::kDone:
        Fill(e, host, e.activeBox, index);
        EndEdit(e, host);
        return;
    case ListChange::kDuplicate:
        host.GetUi().ShowDialog("LISTDUPLICATE", NoticeDialogProc);
        host.SetFocus(kEntryField);
        return;
    case ListChange::kFailed:
        host.SetFocus(kEntryField);  // the typed text stays for another try
        return;
    default:
        EndEdit(e, host);  // unchanged, or emptied: the entry keeps its text
        return;
    }
}

void DeleteChosen(ListEditor& e, DialogHost& host) {
    const int index = host.CurrentItem(e.activeBox);
    if (index < 0) return;
    // 0 "Удалить", 1 "Отменить" or Esc.
    if (host.GetUi().ShowDialog("LISTDELETE", ChoiceDialogProc) == 0 &&
        DeleteListEntry(e.p, KindOf(e.activeBox), static_cast<std::uint32_t>(index)) == ListChange::kDone)
        Fill(e, host, e.activeBox, index);
    EndEdit(e, host);
}

}  // namespace

bool RecipientProc(Program& p, DialogHost& host, const DialogEvent& ev) {
    if (ev.kind == DialogEventKind::Init) {
        host.SetText(kRecipientField, ReadRecipient(p));
        return true;  // the focus goes to the field
    }
    if (Clicked(ev, kIdOk)) {
        const std::string text = host.GetText(kRecipientField, kMaxValue);
        // A name that cannot be printed legibly is refused before it is written.
        if (!RecipientPrintable(p, text)) {
            host.SetFocus(kRecipientField);
            return true;
        }
        int error = 0;
        {
            IniFileScope address(p.ini, p.shell.settingsPath);
            error = WriteSetting(p.ini, kSetDst, text.c_str());
            TellWriteError(p, error);
        }
        if (error == 0) host.End(0);
        return true;
    }
    if (Clicked(ev, kIdCancel)) {
        host.End(1);
        return true;
    }
    return false;
}

ListChange ChangeListEntry(Program& p, ListKind kind, std::uint32_t index, const std::string& typed) {
    StringList& list = ListOf(p, kind);
    if (index >= list.count) return ListChange::kUnchanged;
    const std::string text = Trimmed(typed);
    if (text.empty()) return ListChange::kEmpty;
    if (text == list.At(index)) return ListChange::kUnchanged;
    // A text that differs from another entry in letter case only would be taken for
    // it when typed in an act: one entry is enough.
    for (std::uint32_t i = 0; i < list.count; ++i) {
        if (i != index && EqualIgnoringCase1251(list.At(i), text)) return ListChange::kDuplicate;
    }
    const std::uint32_t inFile = FileEntries(p, kind, list);
    if (index < inFile) {
        std::vector<std::string> texts = TextsOf(list, inFile);
        texts[index] = text;
        const ListChange result = Commit(p, kind, texts, inFile);
        if (result != ListChange::kDone) return result;
    }
    return Replace(p.heap, list, index, text.c_str()) != nullptr ? ListChange::kDone : ListChange::kFailed;
}

ListChange DeleteListEntry(Program& p, ListKind kind, std::uint32_t index) {
    StringList& list = ListOf(p, kind);
    if (index >= list.count) return ListChange::kUnchanged;
    const std::uint32_t inFile = FileEntries(p, kind, list);
    if (index < inFile) {
        std::vector<std::string> texts = TextsOf(list, inFile);
        texts.erase(texts.begin() + index);
        const ListChange result = Commit(p, kind, texts, inFile);
        if (result != ListChange::kDone) return result;
    }
    Remove(list, index);
    return ListChange::kDone;
}

bool ListEditorProc(ListEditor& e, DialogHost& host, const DialogEvent& ev) {
    if (ev.kind == DialogEventKind::Init) {
        for (int box : {kSupplierBox, kVehicleBox, kGradeBox}) Fill(e, host, box, 0);
        e.activeBox = kSupplierBox;
        ShowChosen(e, host);
        return true;  // the focus goes to the supplier list
    }
    if (ev.kind == DialogEventKind::Key) {
        if (!IsListBox(ev.id)) return false;
        e.activeBox = ev.id;
        if (ev.delta == kListKeyDelete) DeleteChosen(e, host);
        else BeginEdit(e, host);  // Enter or F2
        return true;
    }
    if (ev.kind != DialogEventKind::Command) return false;
    // The field shows the chosen entry of the list that has the focus.
    if (IsListBox(ev.id) && (ev.code == Notify::SelChange || (ev.code == Notify::SetFocus && ev.id != e.activeBox))) {
        e.activeBox = ev.id;
        ShowChosen(e, host);
        return true;
    }
    if (ev.id == kEntryField && ev.code == Notify::EditChange) {
        e.editing = true;
        return true;
    }
    if (Clicked(ev, kChangeButton)) {
        BeginEdit(e, host);
        return true;
    }
    if (Clicked(ev, kDeleteButton)) {
        DeleteChosen(e, host);
        return true;
    }
    if (Clicked(ev, kIdOk)) {
        // Enter in the field writes its text to the entry.
        if (e.editing) ApplyEdit(e, host);
        return true;
    }
    if (Clicked(ev, kIdCancel)) {
        if (e.editing) EndEdit(e, host);  // Esc while typing: the entry keeps its text
        else host.End(0);
        return true;
    }
    return false;
}
