#include "resources/menu.h"

namespace {

// clang-format off
constexpr MenuItem kOperations[] = {
    {100, "Подготовка &документа\tF2", false},
    {0,   nullptr, false},
    {101, "&Восстановление документа\tF7", true},
    {102, "&Сохранение документа\tF8", true},
    {0,   nullptr, false},
    {103, "Вы&бор принтера", true},
    {104, "&Печать документа\tF5", true},
    {0,   nullptr, false},
    {105, "В&ыход\tF10", false},
};

constexpr MenuItem kSettings[] = {
    {200, "&Установка номера акта\tF3", false},
    {0,   nullptr, false},
    {201, "Автоматический переход на подготовку документа после загрузки", false},
    {202, "Автоматическая очистка информации перед подготовкой документа", false},
    {203, "Использование возможности сохранения/восстановления документов", false},
    {204, "Вывод напоминания, если подготовка информации не была завершена", false},
    {205, "Запрет на сохранение изменений в списке поставщиков", false},
    {206, "Запрет на сохранение изменений в списке номеров автомашин", false},
    {0,   nullptr, false},
    {207, "&Ломополучатель", false},
    {208, "&Редактирование списков", false},
};

constexpr MenuItem kHelp[] = {
    {300, "&Вызов справки\tF1", false},
    {0,   nullptr, false},
    {301, "&О программе", false},
};

constexpr MenuPopup kMainMenu[] = {
    {"&Основные операции", kOperations},
    {"&Настройки", kSettings},
    {"&Справка", kHelp},
};

constexpr Accelerator kSkAccel[] = {
    {kVkF1, 300}, {kVkF2, 100}, {kVkF3, 200}, {kVkF5, 104},
    {kVkF7, 101}, {kVkF8, 102}, {kVkF10, 105},
};
// clang-format on

}  // namespace

std::span<const MenuPopup> MainMenu() { return kMainMenu; }
std::span<const Accelerator> ShellAccelerators() { return kSkAccel; }
