// The register window REGWINDOW "Журнал актов" (modeless) and its notices REGIMPORT
// (what the import did) and REGREAD (the register could not be read for a file).
#include "resources/dialog_template.h"
#include "resources/ids.h"

namespace {

constexpr const char* kArial = "Arial Cyr";
constexpr const char* kCourier = "Courier New Cyr";

// clang-format off
// Tab order: period, search, the list, then the buttons. Enter anywhere but on a
// button makes the selected act the current one (control 1); Esc closes the window.
constexpr ControlTemplate kRegisterWindow[] = {
    {-1,                     ControlKind::LeftText,     6,   8,  34, 10, "Период с", 0},
    {kRegFromDate,           ControlKind::DateField,   40,   6,  62, 12, "", kTabStop},
    {-1,                     ControlKind::LeftText,   106,   8,  12, 10, "по", 0},
    {kRegToDate,             ControlKind::DateField,  120,   6,  62, 12, "", kTabStop},
    {-1,                     ControlKind::LeftText,   192,   8,  26, 10, "Поиск", 0},
    {kRegSearchField,        ControlKind::Edit,       220,   6, 164, 12, "", kTabStop | kAutoHScroll},
    {kRegCountText,          ControlKind::LeftText,   390,   8,  64, 10, "", 0},
    {kRegActList,            ControlKind::Table,        6,  22, 448, 150, "", kTabStop | kBorder},
    {kIdOk,                  ControlKind::PushButton,   6, 176,  62, 14, "&Открыть акт", kTabStop},
    {kRegPdfButton,          ControlKind::PushButton,  72, 176,  62, 14, "Акт в &PDF", kTabStop},
    {kRegSummaryButton,      ControlKind::PushButton, 138, 176,  62, 14, "&Сводка", kTabStop},
    {kRegExportButton,       ControlKind::PushButton, 204, 176,  62, 14, "&Экспорт", kTabStop},
    {kRegImportButton,       ControlKind::PushButton, 270, 176,  62, 14, "&Импорт актов", kTabStop},
    {kIdCancel,              ControlKind::PushButton, 392, 176,  62, 14, "&Закрыть", kTabStop},
    {kRegSummaryText,        ControlKind::TextBox,      6, 194, 376, 60, "", kTabStop | kBorder},
    {kRegPrintSummaryButton, ControlKind::PushButton, 388, 194,  66, 14, "Пе&чать сводки", kTabStop},
    {kRegSummaryPdfButton,   ControlKind::PushButton, 388, 212,  66, 14, "Сводка в PD&F", kTabStop},
};

constexpr ControlTemplate kImportReport[] = {
    {-1,               ControlKind::CenterText,  10,  6, 280, 10, "Импорт актов в журнал:", 0},
    {kRegImportReport, ControlKind::TextBox,     10, 18, 280, 96, "", kTabStop | kBorder},
    {kIdOk,            ControlKind::PushButton, 110, 120, 80, 14, "Принято к сведению", kTabStop},
};

// The reason text gets the register's own reason.
constexpr ControlTemplate kReadFailed[] = {
    {-1,                  ControlKind::CenterText,  10,  8, 200, 10, "Журнал актов прочитан не до конца,", 0},
    {-1,                  ControlKind::CenterText,  10, 18, 200, 10, "файл не записан.", 0},
    {kRegisterReasonText, ControlKind::CenterText,  10, 32, 200, 30, "", kBorder},
    {kIdOk,               ControlKind::PushButton,  70, 70,  80, 14, "Принято к сведению", kTabStop},
};

const DialogTemplate kRegisterWindowDialogs[] = {
    {"REGWINDOW", "Журнал актов",       kArial,   10, 0, 0, 460, 260, kDlgCentered, kRegisterWindow},
    {"REGIMPORT", "    Импорт актов",   kCourier, 10, 0, 0, 300, 140, kDlgCentered | kDlgModalFrame | kDlgNoSysMenu,
     kImportReport},
    {"REGREAD",   "    Журнал актов",   kCourier, 10, 0, 0, 220, 92, kDlgCentered | kDlgModalFrame | kDlgNoSysMenu,
     kReadFailed},
};
// clang-format on

}  // namespace

std::span<const DialogTemplate> RegisterWindowDialogs() { return kRegisterWindowDialogs; }
