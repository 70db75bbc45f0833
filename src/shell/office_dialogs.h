#pragma once
// The office's own settings: the recipient printed on every act (RECIPIENT) and the
// list editor (LISTEDIT) that corrects the suppliers, vehicles and grades.
#include <cstdint>
#include <string>

#include "program/list_saves.h"
#include "resources/ids.h"

struct Program;
class DialogHost;
struct DialogEvent;

// RECIPIENT: shows Dst; "Готово" writes the field to Dst at once (a failed write is
// told and the dialog stays), "Отмена" and Esc change nothing.
bool RecipientProc(Program& p, DialogHost& host, const DialogEvent& ev);

// What an edit of a list entry came to.
enum class ListChange {
    kDone,       // the list and its file hold the change
    kUnchanged,  // the text is the entry's own
    kEmpty,      // an empty text is no entry (Del removes one)
    kDuplicate,  // another entry has that text, letter case aside
    kFailed,     // the file could not be written (told); nothing changed
};

// Gives entry `index` (0-based) of the list the text (blanks around it dropped) and
// rewrites the list's file in one replacement. A reference to the old text (the
// draft's) keeps the old text.
ListChange ChangeListEntry(Program& p, ListKind kind, std::uint32_t index, const std::string& text);
// Takes entry `index` out of the list and rewrites its file in one replacement.
ListChange DeleteListEntry(Program& p, ListKind kind, std::uint32_t index);

// LISTEDIT's procedure, with the list box whose entry the field shows.
struct ListEditor {
    Program& p;
    int activeBox = kSupplierBox;
    bool editing = false;  // the field holds a text being typed for the entry
};
bool ListEditorProc(ListEditor& e, DialogHost& host, const DialogEvent& ev);
