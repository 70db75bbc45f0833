// Dialogs of the office's own settings: the recipient RECIPIENT, the list editor
// LISTEDIT with its question LISTDELETE and notice LISTDUPLICATE, and the notices of
// the start (ALREADYRUN, NOSTARTDIR) and of an act number that could not be kept
// (NMBNOTSAVED).
#include "resources/dialog_names.h"
#include "resources/dialog_template.h"
#include "resources/ids.h"

namespace {

// Lays out the dialogs for the recipient, the lists and the start-up notices as constant data.
// Control arrays come first, kOfficeDialogs joins each to its name, caption, size and style, and
// OfficeDialogs() exposes the table. The layouts hold no logic: what a button does is decided by
// the code that receives its id.
constexpr const char* kCourier = "Courier New Cyr";

// clang-format off
constexpr ControlTemplate kRecipient[] = {
    {kRecipientField, ControlKind::Edit,        10,  20, 220,  12, "", kTabStop | kAutoHScroll},
    {kIdOk,           ControlKind::PushButton,  50,  40,  50,  14, "Готово", kTabStop},
    {kIdCancel,       ControlKind::PushButton, 140,  40,  50,  14, "Отмена", kTabStop},
    {-1,              ControlKind::LeftText,    10,   8, 220,  10, "Организация, получающая металлолом:", 0},
};

// The three lists take Enter, Del and F2 themselves; the field below shows the text
// of the entry chosen last.
constexpr unsigned kList = kTabStop | kVScroll | kBorder | kWantKeys;
// One entry field serves all three lists, so the code behind it must remember which list the text
// came from. The captions name Esc twice, to undo an edit in the field and to close the dialog,
// and the two must be told apart. The labels stand last because they take no part in the tab
// order.
constexpr ControlTemplate kListEdit[] = {
    {kSupplierBox,    ControlKind::ListBox,      8,  18, 176, 130, "", kList},
    {kVehicleBox,     ControlKind::ListBox,    190,  18,  84, 130, "", kList},
    {kGradeBox,       ControlKind::ListBox,    280,  18,  72, 130, "", kList},
    {kEntryField,     ControlKind::Edit,         8, 164, 344,  12, "", kTabStop | kAutoHScroll},
    {kChangeButton,   ControlKind::PushButton,  20, 186,  90,  14, "Изменить (F2)", kTabStop},
    {kDeleteButton,   ControlKind::PushButton, 135, 186,  90,  14, "Удалить (Del)", kTabStop},
    {kIdCancel,       ControlKind::PushButton, 250, 186,  90,  14, "Закрыть (Esc)", kTabStop},
    {-1,              ControlKind::LeftText,     8,   7, 176,  10, "Поставщики", 0},
    {-1,              ControlKind::LeftText,   190,   7,  84,  10, "Номера автомашин", 0},
    {-1,              ControlKind::LeftText,   280,   7,  72,  10, "Марки лома", 0},
    {-1,              ControlKind::LeftText,     8, 152, 344,  10, "Текст выбранной записи (Enter - записать, Esc - отменить)", 0},
};

// The text promises that an act already prepared stays as it is, so deleting an entry must not
// reach into the act.
constexpr ControlTemplate kListDelete[] = {
    {-1,              ControlKind::LeftText,     8,   4, 164,  40,
     "Удалить выбранную запись из списка? Уже подготовленный акт с ней не изменится.", 0},
    {kIdOk,           ControlKind::PushButton,  20,  52,  60,  14, "Удалить", kTabStop},
    {kIdCancel,       ControlKind::PushButton, 100,  52,  60,  14, "Отменить", kTabStop},
};

// The wording assumes the edit is still open, with the text there to be changed or dropped by Esc.
constexpr ControlTemplate kListDuplicate[] = {
    {-1,              ControlKind::LeftText,     8,   6, 164,  34,
     "Такая запись в этом списке уже есть. Измените текст или отмените изменение клавишей Esc.", 0},
    {kIdOk,           ControlKind::PushButton,  60,  46,  60,  14, "Всё ясно", kTabStop},
};

// The file name is written into the text and has to follow if the file is renamed.
constexpr ControlTemplate kNmbNotSaved[] = {
    {-1,              ControlKind::LeftText,     8,   4, 184,  50,
     "Не удалось записать номер следующего акта в файл skravel.prm. При следующем запуске программы номер этого акта может быть выдан повторно.", 0},
    {kIdOk,           ControlKind::PushButton,  70,  58,  60,  14, "Всё ясно", kTabStop},
};

// Only one button, since the text already says that this copy will close.
constexpr ControlTemplate kAlreadyRun[] = {
    {-1,              ControlKind::LeftText,     8,   6, 184,  34,
     "Программа уже работает в этой папке. Повторный запуск невозможен, эта копия программы будет закрыта.", 0},
    {kIdOk,           ControlKind::PushButton,  70,  46,  60,  14, "Всё ясно", kTabStop},
};

// Covers both a folder that does not exist and one that cannot be read.
constexpr ControlTemplate kNoStartDir[] = {
    {-1,              ControlKind::LeftText,     8,   6, 184,  34,
     "Папка, из которой запущена программа, не существует или недоступна для чтения. Программа будет закрыта.", 0},
    {kIdOk,           ControlKind::PushButton,  70,  46,  60,  14, "Всё ясно", kTabStop},
};

// All the dialogs of this table share this style, the question LISTDELETE included.
constexpr unsigned kCentredBox = kDlgCentered | kDlgModalFrame;

// Positions are 0 because the style centres the boxes. Heights follow the lowest button: for
// NMBNOTSAVED 58 + 14 leaves 8 units of the 80.
constexpr DialogTemplate kOfficeDialogs[] = {
    {"RECIPIENT",     "    Ломополучатель",          kCourier, 10, 0, 0, 240,  64, kCentredBox, kRecipient},
    {"LISTEDIT",      "    Редактирование списков",  kCourier, 10, 0, 0, 360, 208, kCentredBox, kListEdit},
    {"LISTDELETE",    "Ваш выбор?",                  kCourier, 10, 0, 0, 180,  74, kCentredBox, kListDelete},
    {"LISTDUPLICATE", "    Повторяющаяся запись",    kCourier, 10, 0, 0, 180,  68, kCentredBox, kListDuplicate},
    {"NMBNOTSAVED",   "    Номер акта не сохранен",  kCourier, 10, 0, 0, 200,  80, kCentredBox, kNmbNotSaved},
    {"ALREADYRUN",    "    Программа уже работает",  kCourier, 10, 0, 0, 200,  68, kCentredBox, kAlreadyRun},
    {"NOSTARTDIR",    "    Папка недоступна",        kCourier, 10, 0, 0, 200,  68, kCentredBox, kNoStartDir},
};
// clang-format on

static_assert(AllTemplatesNamed(kOfficeDialogs), "a template whose name is not in kTemplateNames");

}  // namespace

// Returns a view of the static table, so the caller owns nothing and may keep the span.
std::span<const DialogTemplate> OfficeDialogs() { return kOfficeDialogs; }
