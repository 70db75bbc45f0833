// The register window's notices REGIMPORT (what the import did), REGREAD (the
// register could not be read for a file) and REGNOTE (why an act operation was
// refused), and REGANNUL, where an act is annulled with a reason. The window itself is laid out by Qt
// (qt/register_window_qt.cpp).
#include "resources/dialog_names.h"
#include "resources/dialog_template.h"
#include "resources/ids.h"

namespace {

constexpr const char* kCourier = "Courier New Cyr";

// clang-format off
constexpr ControlTemplate kImportReport[] = {
    {-1,               ControlKind::CenterText,  10,  6, 400, 10, "Импорт актов в журнал:", 0},
    {kRegImportReport, ControlKind::TextBox,     10, 18, 400, 156, "", kTabStop | kBorder},
    {kIdOk,            ControlKind::PushButton, 170, 180, 80, 14, "Принято к сведению", kTabStop},
};

// The reason text gets the register's own reason.
constexpr ControlTemplate kReadFailed[] = {
    {-1,                  ControlKind::CenterText,  10,  8, 200, 10, "Журнал актов прочитан не до конца,", 0},
    {-1,                  ControlKind::CenterText,  10, 18, 200, 10, "файл не записан.", 0},
    {kRegisterReasonText, ControlKind::CenterText,  10, 32, 200, 30, "", kBorder},
    {kIdOk,               ControlKind::PushButton,  70, 70,  80, 14, "Принято к сведению", kTabStop},
};

// The act text names the act; Enter in the reason field annuls it.
constexpr ControlTemplate kAnnul[] = {
    {kAnnulActText,     ControlKind::CenterText,     10,  8, 260, 20, "", 0},
    {-1,                ControlKind::LeftText,       10, 34, 260, 10, "Причина аннулирования:", 0},
    {kAnnulReasonField, ControlKind::Edit,           10, 46, 260, 12, "", kTabStop | kAutoHScroll},
    {kIdOk,             ControlKind::DefPushButton,  50, 66,  80, 14, "Аннулировать", kTabStop},
    {kIdCancel,         ControlKind::PushButton,    150, 66,  80, 14, "Отмена", kTabStop},
};

constexpr ControlTemplate kRegisterNote[] = {
    {kRegisterReasonText, ControlKind::CenterText,  10,  8, 200, 50, "", kBorder},
    {kIdOk,               ControlKind::PushButton,  70, 66,  80, 14, "Принято к сведению", kTabStop},
};

constexpr DialogTemplate kRegisterWindowDialogs[] = {
    {"REGIMPORT", "    Импорт актов",   kCourier, 10, 0, 0, 420, 200, kDlgCentered | kDlgModalFrame | kDlgNoSysMenu,
     kImportReport},
    {"REGREAD",   "    Журнал актов",   kCourier, 10, 0, 0, 220, 92, kDlgCentered | kDlgModalFrame | kDlgNoSysMenu,
     kReadFailed},
    {"REGANNUL",  "    Аннулирование акта", kCourier, 10, 0, 0, 280, 88, kDlgCentered | kDlgModalFrame | kDlgNoSysMenu,
     kAnnul},
    {"REGNOTE",   "    Журнал актов",   kCourier, 10, 0, 0, 220, 88, kDlgCentered | kDlgModalFrame | kDlgNoSysMenu,
     kRegisterNote},
};
// clang-format on

static_assert(AllTemplatesNamed(kRegisterWindowDialogs), "a template whose name is not in kTemplateNames");

}  // namespace

std::span<const DialogTemplate> RegisterWindowDialogs() { return kRegisterWindowDialogs; }
