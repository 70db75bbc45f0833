#pragma once
// What the program's procedures need of the window system, without naming it:
// modal dialogs built from the templates of resources/, run by a dialog procedure;
// menu item states; the system-error message box. Every text that crosses this
// interface is Windows-1251 bytes; the implementation converts at the boundary.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "resources/dialog_names.h"

enum class DialogEventKind {
    Init,     // the dialog was created; its controls exist (WM_INITDIALOG)
    Command,  // a control reports something (WM_COMMAND): id and code
    Step,     // up-down control `id` was stepped: delta > 0 up arrow (the number grows), < 0 down arrow
    Key,      // a key in list box `id` that wants keys (WM_VKEYTOITEM): delta is its virtual-key
              // code (kListKeyReturn, kListKeyDelete, kListKeyF2); false leaves the key to the default handling
    FunctionKey,  // function key F`delta` pressed in the dialog; id: the control with the focus (-1: none)
};

// Virtual-key codes of the Key event.
enum ListKey : int { kListKeyReturn = 0x0D, kListKeyDelete = 0x2E, kListKeyF2 = 0x71 };

// Notification codes of a Command event.
enum class Notify {
    Clicked,     // push button pressed; also command 1 (confirm key) and 2 (cancel key)
    EditChange,  // the user changed the text of an edit field or a combo's edit field, or a date field's day
    SelChange,   // the user picked an entry from a combo's list; a list box's selection moved
    KillFocus,   // the control lost the keyboard focus
    SetFocus,    // a list box that wants keys got the keyboard focus (LBN_SETFOCUS)
};

struct DialogEvent {
    DialogEventKind kind = DialogEventKind::Init;
    int id = 0;
    Notify code = Notify::Clicked;
    int delta = 0;
};

class Ui;

// Entries a combo box shows where they lie, without a copy: read as they are shown
// or searched. The first Count() entries stay as they are while a dialog shows them.
class ItemTexts {
public:
    virtual ~ItemTexts() = default;
    virtual std::size_t Count() const = 0;
    virtual std::string_view At(std::size_t i) const = 0;
};

// The running dialog, as its procedure sees it. Control ids are those of the template.
class DialogHost {
public:
    virtual ~DialogHost() = default;

    // Text of a control (edit, combo's edit field, label, cell), at most maxChars bytes.
    virtual std::string GetText(int id, std::size_t maxChars = 255) = 0;
    virtual void SetText(int id, std::string_view text) = 0;
    // The control's text read as an unsigned decimal number: the number, or 0 with
    // *ok false when the text is empty, not a number or too large for 32 bits.
    virtual unsigned GetNumber(int id, bool* ok) = 0;
    virtual void SetNumber(int id, unsigned value) = 0;

    // Combo boxes and list boxes (entries in the order added, never sorted).
    virtual void ClearItems(int id) = 0;
    virtual void AddItem(int id, std::string_view text) = 0;
    // The entries added in order, as AddItem one by one adds them, in one go.
    virtual void AddItems(int id, const std::vector<std::string_view>& texts) {
        for (const std::string_view text : texts) AddItem(id, text);
    }
    // A combo's entries become those of `items`, as ClearItems and AddItems of all of
    // them would leave them (the edit field's text kept, no entry selected); `items`
    // lives as long as the dialog. Entries added later come after them.
    virtual void ShowItems(int id, const ItemTexts& items) {
        ClearItems(id);
        std::vector<std::string_view> texts;
        texts.reserve(items.Count());
        for (std::size_t i = 0; i < items.Count(); ++i) texts.push_back(items.At(i));
        AddItems(id, texts);
    }
    virtual int ItemCount(int id) = 0;
    virtual std::string ItemText(int id, int index) = 0;
    // Index of the first entry equal to text ignoring letter case, or -1.
    virtual int FindItemExact(int id, std::string_view text) = 0;
    // Index of the first entry that begins with text ignoring letter case, or -1.
    virtual int FindItemPrefix(int id, std::string_view text) = 0;
    // Selects an entry and shows its text; -1: no selection and, for a combo, an empty text.
    virtual void SetCurrentItem(int id, int index) = 0;
    virtual int CurrentItem(int id) = 0;

    virtual void SetFocus(int id) = 0;
    // An edit field that takes no typing (its text is still set by SetText).
    virtual void SetReadOnly(int /*id*/, bool /*readOnly*/) {}
    // Ends the modal dialog; ShowDialog returns the result.
    virtual void End(int result) = 0;
    // The Ui that runs the dialog, for notices opened from an event.
    virtual Ui& GetUi() = 0;
};

// Returns true when the event was handled (the platform's TRUE), false to leave it
// to the default handling.
using DialogProc = std::function<bool(DialogHost&, const DialogEvent&)>;

class Ui {
public:
    virtual ~Ui() = default;
    // Runs the named template as a modal dialog owned by the main window and
    // returns the value it was ended with.
    virtual int ShowDialog(TemplateName templateName, const DialogProc& proc) = 0;
    virtual void EnableCommand(int command) = 0;
    virtual void GrayCommand(int command) = 0;
    virtual void CheckCommand(int command, bool checked) = 0;
    // The system's text for an error code (errno) in a message box with the caption.
    virtual void ShowSystemError(int errorCode, std::string_view caption) = 0;
    // Repaints the main window's client area at once (after the preview changed).
    virtual void InvalidateMainWindow() {}
};

// The two standard procedures: questions (button 1 ends with 0, button 2 or the
// cancel key with 1) and notices (button 1 ends with 0; the cancel key does nothing).
bool ChoiceDialogProc(DialogHost& host, const DialogEvent& ev);
bool NoticeDialogProc(DialogHost& host, const DialogEvent& ev);

// True for a click of button `id` (or the confirm or cancel key as command 1 or 2).
inline bool Clicked(const DialogEvent& ev, int id) {
    return ev.kind == DialogEventKind::Command && ev.code == Notify::Clicked && ev.id == id;
}

// Runs a notice or a question whose control `textId` shows `text`, the rest of it
// handled by `standard` (NoticeDialogProc or ChoiceDialogProc); returns what it ended with.
int ShowDialogWithText(Ui& ui, TemplateName templateName, int textId, std::string_view text,
                       bool (*standard)(DialogHost&, const DialogEvent&));
