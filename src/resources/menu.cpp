/*
 * Supplies the main window's menu and its shortcut keys as constant tables. The two meet only in
 * the command number: an item and its key carry the same value, so the code that reacts needs one
 * case for both. The key name after the tab in an item's text is mere display; the working key
 * comes from kSkAccel, and the two must be changed together.
 */
#include "resources/menu.h"

#include "resources/ids.h"

namespace {

// clang-format off
constexpr MenuItem kOperations[] = {
    {kCmdPrepare,          "Подготовка &документа\tF2", false},
    {0,                    nullptr, false},
    {kCmdRestore,          "&Восстановление документа\tF7", true},
    {kCmdSave,             "&Сохранение документа\tF8", true},
    {kCmdSavePdf,          "Сохранение акта в P&DF", true},
    {0,                    nullptr, false},
    {kCmdRegister,         "&Журнал актов\tF4", false},
    {kCmdFirstWeighing,    "П&ервое взвешивание", false},  // shown with a scale configured only
    {kCmdOnTerritory,      "На &территории", false},
    {0,                    nullptr, false},
    {kCmdChoosePrinter,    "Вы&бор принтера", true},
    {kCmdPrint,            "&Печать документа\tF5", true},
    {0,                    nullptr, false},
    {kCmdExit,             "В&ыход\tF10", false},
};

// The position of an item here is free, but the numbers 201 to 206 follow the option bits:
// kCmdSaveRestore is 203 - 201 = 2 places after the first. kCmdPrintEntryCode is 211, so a test
// against kCmdOptionFirst and kCmdOptionLast does not cover it.
constexpr MenuItem kSettings[] = {
    {kCmdNewNumber,        "&Установка номера акта\tF3", false},
    {0,                    nullptr, false},
    {kCmdAutoPrepare,      "Автоматический переход на подготовку документа после загрузки", false},
    {kCmdAutoClear,        "Автоматическая очистка информации перед подготовкой документа", false},
    {kCmdSaveRestore,      "Использование возможности сохранения/восстановления документов", false},
    {kCmdRemindUnfinished, "Вывод напоминания, если подготовка информации не была завершена", false},
    {kCmdNoSaveSuppliers,  "Запрет на сохранение изменений в списке поставщиков", false},
    {kCmdNoSaveVehicles,   "Запрет на сохранение изменений в списке номеров автомашин", false},
    {kCmdPrintEntryCode,   "Печать номера записи журнала и &контрольного кода под актом", false},
    {0,                    nullptr, false},
    {kCmdRecipient,        "&Ломополучатель", false},
    {kCmdEditLists,        "&Редактирование списков", false},
    {kCmdSharedRegister,   "&Общий журнал", false},
    {kCmdScale,            "&Весы", false},
};

constexpr MenuItem kHelp[] = {
    {kCmdHelp,             "&Вызов справки\tF1", false},
    {0,                    nullptr, false},
    {kCmdAbout,            "&О программе", false},
};

constexpr MenuPopup kMainMenu[] = {
    {"&Основные операции", kOperations},
    {"&Настройки", kSettings},
    {"&Справка", kHelp},
};

// The table holds no enabled state: F5, F7 and F8 are listed although their items start grayed. F6
// and F9 have key codes but no entry, as no menu item names them.
constexpr Accelerator kSkAccel[] = {
    {kVkF1, kCmdHelp}, {kVkF2, kCmdPrepare}, {kVkF3, kCmdNewNumber}, {kVkF4, kCmdRegister}, {kVkF5, kCmdPrint},
    {kVkF7, kCmdRestore}, {kVkF8, kCmdSave}, {kVkF10, kCmdExit},
};
// clang-format on

}  // namespace

std::span<const MenuPopup> MainMenu() { return kMainMenu; }
// Both views refer to static arrays and may be kept.
std::span<const Accelerator> ShellAccelerators() { return kSkAccel; }
