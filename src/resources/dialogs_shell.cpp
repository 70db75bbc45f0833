// Dialogs of the shell: the second-start question DOUBLERUN, the act number
// setting NEWNUMBER and the about box ABOUTBOX.
#include "resources/dialog_names.h"
#include "resources/dialog_template.h"
#include "resources/ids.h"

namespace {

// All three templates take their face from here, so a change moves the text of each box. DOUBLERUN
// depends on it most: its runs of blanks reach the line ends only while all characters are equally
// wide.
constexpr const char* kCourier = "Courier New Cyr";

// clang-format off
// The first text is laid out for the fixed-pitch font: its runs of blanks and the
// hyphens inside words place the line breaks.
constexpr ControlTemplate kDoubleRun[] = {
    {kIdOk,     ControlKind::PushButton,   50, 90,  60, 14, "Продолжить", kTabStop},
    {kIdCancel, ControlKind::PushButton,  140, 90,  50, 14, "Отменить", kTabStop},
    {-1,        ControlKind::EtchedFrame,  10,  8, 220, 72, "", 0},
    {-1,        ControlKind::LeftText,     15, 10, 208, 42,
     "  Возможно, что Вы пытаетесь повторно запустить програм-    му, когда не завершена работа этой же программы, запу-     щенной ранее  Это может  нарущить процесс подготовки        вкта сдачи-приемки  металлолома, начатый при запуске        первого экземпляра этой программы.", 0},
    {-1,        ControlKind::LeftText,     24, 52, 200, 24,
     "Если Вы уверены, что не повторный запуск, то нажмите клавишу продолжения.  В ином случае лучше отменить запуск программы", 0},
};

// kDigitsOnly concerns the characters alone, and the template sets no limit on length or value, so
// the code that reads kNewNumberField has to deal with an empty or very long entry.
constexpr ControlTemplate kNewNumber[] = {
    {kIdOk,               ControlKind::PushButton, 16, 40, 36, 14, "Готово", kTabStop},
    {kIdCancel,           ControlKind::PushButton, 88, 40, 36, 14, "Отмена", kTabStop},
    {-1,                  ControlKind::LeftText,   10, 10, 80, 10, "Текущий номер", 0},
    {-1,                  ControlKind::LeftText,   10, 20, 80, 10, "Укажите новый номер", 0},
    {kCurrentNumberField, ControlKind::Edit,       90,  9, 40, 10, "", kTabStop | kReadOnly | kDigitsOnly | kCentered},
    {kNewNumberField,     ControlKind::Edit,       90, 19, 40, 10, "", kTabStop | kDigitsOnly | kCentered},
};

// Text, button and box share one axis: 4 + 172 / 2, 60 + 60 / 2 and 180 / 2 all give 90. The text
// rectangles begin at 4 and so cross the icon's 10 to 58; a much longer line would run into it.
constexpr ControlTemplate kAboutBox[] = {
    {kIdOk,      ControlKind::PushButton, 60, 66,  60, 14, "Все ясно", kTabStop},
    {kAboutIcon, ControlKind::Icon,       10, 10,  48, 48, "BigIcon", 0},
    {-1,         ControlKind::CenterText,  4,  8, 172, 10, "Программа подготовки акта", 0},
    {-1,         ControlKind::CenterText,  4, 18, 172, 10, "приема-сдачи металлолома", 0},
    {-1,         ControlKind::CenterText,  4, 28, 172, 10, "Версия 2.00.", 0},
};

constexpr unsigned kCentredBox = kDlgCentered | kDlgModalFrame;

// Each name must also stand in kTemplateNames, or the static_assert below stops the build. A box
// has to hold its controls: NEWNUMBER's fields end at 90 + 40 = 130 of 140, its buttons at 40 + 14
// = 54 of 64.
constexpr DialogTemplate kShellDialogs[] = {
    {"DOUBLERUN", "Попытка повторного запуска программы", kCourier, 10, 0, 0, 240, 120, kCentredBox, kDoubleRun},
    {"NEWNUMBER", "Установка номера акта",                kCourier, 10, 0, 0, 140,  64, kCentredBox, kNewNumber},
    {"ABOUTBOX",  "    О программе ",                     kCourier, 10, 0, 0, 180,  88, kCentredBox, kAboutBox},
};
// clang-format on

static_assert(AllTemplatesNamed(kShellDialogs), "a template whose name is not in kTemplateNames");

}  // namespace

// The view refers to a static array, so it stays valid for the whole run.
std::span<const DialogTemplate> ShellDialogs() { return kShellDialogs; }
