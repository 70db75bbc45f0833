// Dialogs of act preparation: the input dialog INPUTBOX and the notices and
// questions of its entry checks.
#include <array>

#include "resources/dialog_names.h"
#include "resources/dialog_template.h"
#include "resources/ids.h"

namespace {

// Describes the act-preparation dialogs as constant tables built at compile time; the only
// function run for them at run time is the accessor at the end. Each dialog has an array of
// controls, and kActDialogs ties that array to a name, a caption, a font, a rectangle and a style.
// ActDialogs() hands out the whole table as a span. Controls with an id can be reached by code
// that fills or reads them, while the fixed labels and lines carry -1. An id, an array's order and
// the place of a button are therefore part of the dialog's behaviour, not just its looks.
constexpr const char* kCourier = "Courier New Cyr";
// Used by the large working dialogs INPUTBOX, INPUTSCALE and TERRITORY; the short notices and
// questions use kCourier.
constexpr const char* kArial = "Arial Cyr";

// One style for the supplier, vehicle and grade boxes, so a change here reaches all three and,
// through Joined, INPUTSCALE as well.
constexpr unsigned kCombo = kTabStop | kAutoHScroll | kVScroll;
// Shared by the gross, tare and contamination fields. The digits flag limits what is typed, not
// how large the value is, which is why the limit notices below are still needed.
constexpr unsigned kNumber = kTabStop | kDigitsOnly | kCentered;

// clang-format off
// Creation order is the tab order.
constexpr ControlTemplate kInputBox[] = {
    {-1,                  ControlKind::LeftText,    10,  10,  38,   8, "Поставщик", 0},
    {-1,                  ControlKind::LeftText,   168,  10,  68,   8, "Номер договора", 0},
    {-1,                  ControlKind::LeftText,   168,  22,  70,   8, "Номер автомашины", 0},
    {kSupplierCombo,      ControlKind::ComboBox,    50,   9,  90, 170, "", kCombo},
    {kContractField,      ControlKind::Edit,       240,   9,  90,  10, "", kTabStop | kAutoHScroll},
    {kVehicleCombo,       ControlKind::ComboBox,   240,  21,  90, 190, "", kCombo},
    // The table's grid.
    {-1,                  ControlKind::EtchedFrame, 10, 128, 240,  82, "", 0},
    {-1,                  ControlKind::EtchedLine,  10, 150, 240,   1, "", 0},
    {-1,                  ControlKind::EtchedLine,  94, 128,   1,  82, "", 0},
    {-1,                  ControlKind::EtchedLine, 152, 128,   1,  82, "", 0},
    {-1,                  ControlKind::EtchedLine, 204, 128,   1,  82, "", 0},
    // Column heads.
    {-1,                  ControlKind::CenterText,  17, 130,  72,  18, "Наименование лома по ГОСТу 2787-75", 0},
    {-1,                  ControlKind::CenterText, 103, 130,  44,  18, "Вес брутто, кг", 0},
    {-1,                  ControlKind::CenterText, 161, 130,  38,  18, "Вес тары, кг", 0},
    {-1,                  ControlKind::CenterText, 213, 130,  30,  18, "Процент засора", 0},
    // Cells: row r, column c.
    {CellId(1, 0),        ControlKind::CenterText,  12, 152,  80,   8, "", 0},
    {CellId(1, 1),        ControlKind::CenterText,  96, 152,  54,   8, "", 0},
    {CellId(1, 2),        ControlKind::CenterText, 154, 152,  48,   8, "", 0},
    {CellId(1, 3),        ControlKind::CenterText, 206, 152,  32,   8, "", 0},
    {CellId(2, 0),        ControlKind::CenterText,  12, 164,  80,   8, "", 0},
    {CellId(2, 1),        ControlKind::CenterText,  96, 164,  54,   8, "", 0},
    {CellId(2, 2),        ControlKind::CenterText, 154, 164,  48,   8, "", 0},
    {CellId(2, 3),        ControlKind::CenterText, 206, 164,  32,   8, "", 0},
    {CellId(3, 0),        ControlKind::CenterText,  12, 176,  80,   8, "", 0},
    {CellId(3, 1),        ControlKind::CenterText,  96, 176,  54,   8, "", 0},
    {CellId(3, 2),        ControlKind::CenterText, 154, 176,  48,   8, "", 0},
    {CellId(3, 3),        ControlKind::CenterText, 206, 176,  32,   8, "", 0},
    {CellId(4, 0),        ControlKind::CenterText,  12, 188,  80,   8, "", 0},
    {CellId(4, 1),        ControlKind::CenterText,  96, 188,  54,   8, "", 0},
    {CellId(4, 2),        ControlKind::CenterText, 154, 188,  48,   8, "", 0},
    {CellId(4, 3),        ControlKind::CenterText, 206, 188,  32,   8, "", 0},
    {CellId(5, 0),        ControlKind::CenterText,  12, 200,  80,   8, "", 0},
    {CellId(5, 1),        ControlKind::CenterText,  96, 200,  54,   8, "", 0},
    {CellId(5, 2),        ControlKind::CenterText, 154, 200,  48,   8, "", 0},
    {CellId(5, 3),        ControlKind::CenterText, 206, 200,  32,   8, "", 0},
    // The row editor.
    {-1,                  ControlKind::GroupBox,    10,  36, 320,  82, "  Подготовка таблицы  ", 0},
    {-1,                  ControlKind::LeftText,    18,  52,  26,  18, "Номер строки", 0},
    {kRowNumberField,     ControlKind::Edit,        48,  54,  10,  10, "1", kTabStop | kReadOnly | kCentered},
    {kRowArrows,          ControlKind::UpDown,      58,  54,   6,  11, "", 0},
    {-1,                  ControlKind::LeftText,    74,  60,  34,  18, "Обознач. по ГОСТу", 0},
    {kGradeCombo,         ControlKind::ComboBox,   112,  62,  46, 158, "", kCombo},
    {-1,                  ControlKind::LeftText,   174,  48,  26,  18, "Вес брутто", 0},
    {kGrossField,         ControlKind::Edit,       200,  52,  50,  10, "", kNumber},
    {-1,                  ControlKind::LeftText,   174,  66,  18,  18, "Вес тары", 0},
    {kTareField,          ControlKind::Edit,       200,  70,  50,  10, "", kNumber},
    {-1,                  ControlKind::LeftText,   259,  60,  30,  10, "Засор,%", 0},
    {kContaminationField, ControlKind::Edit,       290,  60,  30,  10, "", kNumber},
    {kClearRowButton,     ControlKind::PushButton,  20,  92, 110,  16, "Очистить строку в таблице", kTabStop},
    {kEnterRowButton,     ControlKind::PushButton, 208,  92, 112,  16, "Внести строку в таблицу", kTabStop},
    // The answers.
    {kIdOk,               ControlKind::PushButton, 270, 128,  60,  26, "Подготовить для печати", kTabStop | kMultiLine},
    {kIdCancel,           ControlKind::PushButton, 270, 160,  60,  26, "Прекратить подготовку", kTabStop | kMultiLine},
    {kClearAllButton,     ControlKind::PushButton, 270, 196,  60,  14, "Очистить все", kTabStop},
};

// INPUTBOX with a scale configured: the same dialog with the reading on a line of its own.
constexpr ControlTemplate kScaleLineControl[] = {
    {kStoredTareText,     ControlKind::LeftText,    74,  82, 254,   8, "", 0},
    {kScaleLine,          ControlKind::LeftText,    10, 214, 320,   8, "", 0},
};

// Takes both arrays by reference so that N and M are deduced and no count has to be kept by hand.
// It returns std::array because a function cannot return a built-in array. With the 52 controls of
// kInputBox and the 2 of kScaleLineControl the result has 54.
template <std::size_t N, std::size_t M>
constexpr std::array<ControlTemplate, N + M> Joined(const ControlTemplate (&a)[N], const ControlTemplate (&b)[M]) {
    // The braces give every element a value before the loops assign it; before C++20 a constexpr
    // function may not leave a local uninitialised.
    std::array<ControlTemplate, N + M> out{};
    // The first array keeps its indexes, so its creation order, and with it the tab order, is the
    // same in the joined dialog.
    for (std::size_t i = 0; i < N; ++i) out[i] = a[i];
    // The second array starts right after the first: with N = 52 its controls land at 52 and 53,
    // the last places in the tab order.
    for (std::size_t i = 0; i < M; ++i) out[N + i] = b[i];
    return out;
}
// Built from kInputBox itself, so a control moved or added there changes both dialogs. The added
// scale line ends at 214 + 8 = 222, below the 220 units of INPUTBOX, hence the height of 228 for
// INPUTSCALE.
constexpr auto kInputScale = Joined(kInputBox, kScaleLineControl);

// Serves both SCALENOTE and TERRNOTE, which differ only in name and caption. The text is empty
// here, so whoever opens either one has to fill kScaleNoteText.
constexpr ControlTemplate kScaleNote[] = {
    {kScaleNoteText, ControlKind::LeftText,  8,  6, 164, 34, "", 0},
    {kIdOk,          ControlKind::PushButton, 60, 46,  60, 14, "Всё ясно", kTabStop},
};

// There is no kIdOk: taking a vehicle off has an id of its own, and the only standard answer is
// kIdCancel, to close. The first label names the parts of a list line in order, so it has to
// change together with the way those lines are composed.
constexpr ControlTemplate kTerritory[] = {
    {-1,                ControlKind::LeftText,     8,   6, 300,   8, "Автомашина, поставщик, марка, время первого взвешивания, брутто:", 0},
    {kTerritoryList,    ControlKind::ListBox,      8,  16, 304, 110, "", kTabStop | kBorder | kVScroll},
    {-1,                ControlKind::LeftText,     8, 132,  60,   8, "Причина снятия:", 0},
    {kTerritoryReason,  ControlKind::Edit,        70, 131, 242,  10, "", kTabStop | kAutoHScroll},
    {kTerritoryTakeOff, ControlKind::PushButton,   8, 148, 100,  14, "Снять с учета", kTabStop},
    {kIdCancel,         ControlKind::PushButton, 252, 148,  60,  14, "Закрыть", kTabStop},
};

// Offers one button because the text announces a correction and asks nothing. It names no figure,
// so a different limit needs no new wording.
constexpr ControlTemplate kBrLimit[] = {
    {-1,    ControlKind::LeftText,     8,  6, 164, 24,
     "Введенное Вами значение веса брутто превышает максимально допустимую величину.", 0},
    {-1,    ControlKind::LeftText,     8, 34, 164, 24,
     "Будет установлено максимально допустимое значение веса брутто.", 0},
    {kIdOk, ControlKind::PushButton,  40, 66, 100, 14, "Принято к сведению", kTabStop},
};

// One notice covers two causes: a tare outside its limits and a tare not less than the gross
// weight. By this wording equal weights, say 5000 and 5000, are refused too.
constexpr ControlTemplate kTaLimit[] = {
    {-1,    ControlKind::LeftText,     8,  4, 164, 40,
     "Введенный Вами вес тары либо выходит за пределы допустимых значений, либо  эта величина не меньше веса брутто.", 0},
    {-1,    ControlKind::LeftText,     8, 46, 164, 16, "Вес тары будет скорректирован.", 0},
    {kIdOk, ControlKind::PushButton,  40, 66, 100, 14, "Принято к сведению", kTabStop},
};

// Has the same size and button place as the two weight notices, but is shown centred.
constexpr ControlTemplate kZLimit[] = {
    {-1,    ControlKind::LeftText,     8,  4, 164, 30,
     "Введенное Вами значение процента засора превышает максимально допустимую величину.", 0},
    {-1,    ControlKind::LeftText,     8, 36, 164, 24,
     "Будет установлено максимально допустимое значение процента засора.", 0},
    {kIdOk, ControlKind::PushButton,  40, 66, 100, 14, "Принято к сведению", kTabStop},
};

// The text does not say which value is absent, so it fits whichever field of the row was left
// empty.
constexpr ControlTemplate kRefuse[] = {
    {-1,    ControlKind::LeftText,     8,  6, 164, 34,
     "Невозможно поместить данную строку в таблицу, так как в ней отсутствуют некототые данные.", 0},
    {kIdOk, ControlKind::PushButton,  60, 46,  60, 14, "Всё ясно", kTabStop},
};

// Again two causes in one text: no supplier, or no filled row in the table. Either one alone is
// enough to stop the act.
constexpr ControlTemplate kRefuseTab[] = {
    {-1,    ControlKind::LeftText,     8,  6, 164, 46,
     "Подготовка акта для печати невозможна из-за отсутствия сведений о поставщике или отсутствия заполненных строк в таблице.", 0},
    {kIdOk, ControlKind::PushButton,  60, 58,  60, 14, "Всё ясно", kTabStop},
};

// Speaks of names and numbers in general; kTooLong below is the one that points to a single field.
constexpr ControlTemplate kNoRoom[] = {
    {-1,    ControlKind::LeftText,     8,  4, 164, 50,
     "Подготовка акта для печати невозможна: названия и номера слишком длинны и не помещаются в акте. Сократите их и повторите подготовку.", 0},
    {kIdOk, ControlKind::PushButton,  60, 58,  60, 14, "Всё ясно", kTabStop},
};

// A text that even condensed to half its width does not fit its place on the act:
// kTooLongField gets the field's name.
constexpr ControlTemplate kTooLong[] = {
    {-1,            ControlKind::LeftText,    8,  4, 164, 18,
     "Подготовка акта для печати невозможна: текст поля", 0},
    {kTooLongField, ControlKind::CenterText,  8, 24, 164, 10, "", 0},
    {-1,            ControlKind::LeftText,    8, 36, 164, 26,
     "слишком длинен и не поместится в акте даже сжатым вдвое. Сократите его и повторите подготовку.", 0},
    {kIdOk,         ControlKind::PushButton, 60, 70,  60, 14, "Всё ясно", kTabStop},
};

// kIdOk drops the unfinished row and kIdCancel goes back to it. Cancelling the question thus loses
// nothing, and code reading the answer depends on that pairing.
constexpr ControlTemplate kAppend[] = {
    {-1,        ControlKind::LeftText,     8,  4, 174, 48,
     "Была начата подготовка информации в текущей строке, но она не была завершена.  Проигнорировать подготовленную информацию или же Вы  продолжите подготовку строки таблицы?", 0},
    {kIdOk,     ControlKind::PushButton,  35, 56, 120, 14, "Проигнорировать информацию", kTabStop},
    {kIdCancel, ControlKind::PushButton,  35, 74, 120, 14, "Продолжить подготовку", kTabStop},
};

// As in kAppend, kIdOk discards the row, while kIdCancel stands for writing it to the table. Here
// the keeping button is created first and so comes first in the tab order. Changing a caption
// without its id would reverse the user's choice.
constexpr ControlTemplate kTransfer[] = {
    {-1,        ControlKind::LeftText,     8,  4, 154, 48,
     "Подготовленная Вами строка информации не была сохранена в таблице. Проигнорировать подготовленную информацию или записать ее в таблицу?", 0},
    {kIdCancel, ControlKind::PushButton,  25, 56, 120, 14, "Записать строку в таблицу", kTabStop},
    {kIdOk,     ControlKind::PushButton,  25, 74, 120, 14, "Проигнорировать информацию", kTabStop},
};

// Without the centring flag the position in the template counts: BRLIMIT and TALIMIT use it with y
// = 100.
constexpr unsigned kNotice = kDlgModalFrame;
// The notices with this style leave x and y at 0, since centring decides their place.
constexpr unsigned kCentredNotice = kDlgModalFrame | kDlgCentered;
// For the two questions APPEND and TRANSFER, which have a sizable frame instead of the modal one.
constexpr unsigned kQuestion = kDlgCentered | kDlgSizable;

// A new dialog needs a row here and its name in kTemplateNames, or the static_assert below stops
// the build. The height must follow the controls: in the notices and questions the last button
// ends 8 units above the bottom edge, as in TOOLONG, where 70 + 14 + 8 = 92.
constexpr DialogTemplate kActDialogs[] = {
    // No caption bar: the caption is the window's name for the window system and
    // its task switcher, in the words of the menu entry that opens the dialog.
    {"INPUTBOX",  "Подготовка документа",         kArial,   10, 0,   0, 340, 220,
     kDlgCentered | kDlgNoCaption, kInputBox},
    {"INPUTSCALE", "Подготовка документа",        kArial,   10, 0,   0, 340, 228,
     kDlgCentered | kDlgNoCaption, kInputScale},
    {"SCALENOTE", "    Вес с весов",              kCourier, 10, 0,   0, 180,  68, kCentredNotice, kScaleNote},
    {"TERRNOTE",  "    На территории",            kCourier, 10, 0,   0, 180,  68, kCentredNotice, kScaleNote},
    {"TERRITORY", "На территории",                kArial,   10, 0,   0, 320, 168, kDlgCentered | kDlgModalFrame, kTerritory},
    {"BRLIMIT",   "    Неверное значение",        kCourier, 10, 0, 100, 180,  88, kNotice, kBrLimit},
    {"TALIMIT",   "    Неверное значение",        kCourier, 10, 0, 100, 180,  88, kNotice, kTaLimit},
    {"ZLIMIT",    "    Неверное значение",        kCourier, 10, 0,   0, 180,  88, kCentredNotice, kZLimit},
    {"REFUSE",    "    Недостаточно информации",  kCourier, 10, 0,   0, 180,  68, kCentredNotice, kRefuse},
    {"REFUSETAB", "    Недостаточно информации",  kCourier, 10, 0,   0, 180,  80, kCentredNotice, kRefuseTab},
    {"NOROOM",    "    Недостаточно места",       kCourier, 10, 0,   0, 180,  80, kCentredNotice, kNoRoom},
    {"TOOLONG",   "    Недостаточно места",       kCourier, 10, 0,   0, 180,  92, kCentredNotice, kTooLong},
    {"APPEND",    "Ваш выбор?",                   kCourier, 10, 0,   0, 190,  96, kQuestion, kAppend},
    {"TRANSFER",  "Ваш выбор?",                   kCourier, 10, 0,   0, 170,  96, kQuestion, kTransfer},
};
// clang-format on

static_assert(AllTemplatesNamed(kActDialogs), "a template whose name is not in kTemplateNames");

}  // namespace

// The table has internal linkage, so this is the way to it from other files. The span copies
// nothing and stays valid for the whole run, because the array has static storage.
std::span<const DialogTemplate> ActDialogs() { return kActDialogs; }
