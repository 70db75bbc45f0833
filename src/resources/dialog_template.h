#pragma once
// Dialog templates as data: sizes and positions in dialog units, control ids,
// texts (UTF-8 in the source; the dialog layer shows them as they stand).
#include <span>
#include <string_view>

enum class ControlKind {
    PushButton,     // BS_PUSHBUTTON
    DefPushButton,  // BS_DEFPUSHBUTTON
    LeftText,       // SS_LEFT
    CenterText,     // SS_CENTER
    Edit,
    ComboBox,  // CBS_DROPDOWN: edit field with a drop-down list
    ListBox,
    GroupBox,
    EtchedFrame,  // SS_ETCHEDFRAME
    EtchedLine,   // a 1-unit etched line (horizontal or vertical by its size)
    Icon,         // text names the icon resource
    UpDown,       // up-down arrows without a buddy
    DateField,    // a calendar day, typed as DD.MM.YYYY or picked from a calendar
    Table,        // a list view of rows and columns (the window supplies its rows)
    TextBox,      // multi-line read-only text with a scroll bar
};

enum ControlStyle : unsigned {
    kTabStop = 0x0001,
    kReadOnly = 0x0002,
    kDigitsOnly = 0x0004,  // ES_NUMBER
    kCentered = 0x0008,    // ES_CENTER
    kAutoHScroll = 0x0010,
    kVScroll = 0x0020,
    kMultiLine = 0x0040,  // button text on several lines (BS_MULTILINE)
    kBorder = 0x0080,     // framed static text or sunken list box
    kNoNotify = 0x0100,
    kWantKeys = 0x0200,  // list box: Enter, Del and F2 go to the procedure first (LBS_WANTKEYBOARDINPUT)
};

enum DialogStyle : unsigned {
    kDlgCentered = 0x0001,   // centred on the screen
    kDlgNoCaption = 0x0002,  // pop-up with a thin border and no caption bar
    kDlgSizable = 0x0004,    // sizable frame
    kDlgModalFrame = 0x0008,
    kDlgNoSysMenu = 0x0010,
    kDlgHidden = 0x0020,  // created hidden
};

struct ControlTemplate {
    int id;  // -1 for static controls without an id
    ControlKind kind;
    int x, y, cx, cy;  // dialog units
    const char* text;  // UTF-8; may be empty
    unsigned style;
};

struct DialogTemplate {
    std::string_view name;
    const char* caption;  // UTF-8, leading spaces kept
    const char* font;     // "Courier New Cyr" or "Arial Cyr"
    int pointSize;
    int x, y;    // used when not kDlgCentered (dialog units from the screen's top left)
    int cx, cy;  // dialog units
    unsigned style;
    std::span<const ControlTemplate> controls;  // creation order = tab order of the tab stops
};

// The template of that name, or null.
const DialogTemplate* FindDialogTemplate(std::string_view name);

// Each group of dialogs lives in its own file and is listed here.
std::span<const DialogTemplate> ShellDialogs();
std::span<const DialogTemplate> ActDialogs();
std::span<const DialogTemplate> PrintDialogs();
std::span<const DialogTemplate> ActFileDialogs();
std::span<const DialogTemplate> OfficeDialogs();
std::span<const DialogTemplate> RegisterDialogs();
std::span<const DialogTemplate> RegisterWindowDialogs();
