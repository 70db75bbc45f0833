// Dialogs of the act register: the notices REGFAIL (an act not recorded) and
// REGOPEN (the register cannot be used this run), the question REGNUMBER (an act
// number already in the register for that year).
#include "resources/dialog_names.h"
#include "resources/dialog_template.h"
#include "resources/ids.h"

namespace {

constexpr const char* kCourier = "Courier New Cyr";

constexpr unsigned kBox = kDlgCentered | kDlgModalFrame | kDlgNoSysMenu;

// clang-format off
// The reason text gets the register's own reason.
constexpr ControlTemplate kRegisterFailed[] = {
    {-1,                  ControlKind::CenterText,  10,  8, 200, 10, "Этот акт не записан в журнал актов.", 0},
    {kRegisterReasonText, ControlKind::CenterText,  10, 22, 200, 40, "", kBorder},
    {kIdOk,               ControlKind::PushButton,  70, 70,  80, 14, "Принято к сведению", kTabStop},
};

constexpr ControlTemplate kRegisterUnavailable[] = {
    {kRegisterReasonText, ControlKind::CenterText,  10,  8, 200, 40, "", kBorder},
    {-1,                  ControlKind::CenterText,  10, 52, 200, 10, "Программа работает без журнала актов.", 0},
    {kIdOk,               ControlKind::PushButton,  70, 70,  80, 14, "Принято к сведению", kTabStop},
};

constexpr ControlTemplate kServerUnavailable[] = {
    {kRegisterReasonText, ControlKind::CenterText,  10,  8, 200, 40, "", kBorder},
    {-1,                  ControlKind::CenterText,  10, 52, 200, 10, "Акты готовятся, когда сервер доступен.", 0},
    {kIdOk,               ControlKind::PushButton,  70, 70,  80, 14, "Принято к сведению", kTabStop},
};

// The number text gets "Акт № N от <date> уже есть в журнале актов."
constexpr ControlTemplate kNumberInRegister[] = {
    {kRegisterNumberText, ControlKind::CenterText,  10,  8, 200, 30, "", 0},
    {-1,                  ControlKind::CenterText,  10, 40, 200, 10, "Подготовить акт с этим номером?", 0},
    {kIdOk,               ControlKind::PushButton,  50, 58,  40, 14, "Да", kTabStop},
    {kIdCancel,           ControlKind::PushButton, 130, 58,  40, 14, "Нет", kTabStop},
};

// The number text gets "Следующий акт каждой станции общего журнала получит номер N."
constexpr ControlTemplate kSharedNumber[] = {
    {kRegisterNumberText, ControlKind::CenterText,  10,  8, 200, 30, "", 0},
    {-1,                  ControlKind::CenterText,  10, 40, 200, 10, "Установить этот номер для всех станций?", 0},
    {kIdOk,               ControlKind::PushButton,  50, 58,  40, 14, "Да", kTabStop},
    {kIdCancel,           ControlKind::PushButton, 130, 58,  40, 14, "Нет", kTabStop},
};

constexpr DialogTemplate kRegisterDialogs[] = {
    {"REGFAIL",   "    Журнал актов",               kCourier, 10, 0, 0, 220, 92, kBox, kRegisterFailed},
    {"REGOPEN",   "    Журнал актов недоступен",    kCourier, 10, 0, 0, 220, 92, kBox, kRegisterUnavailable},
    {"REGNUMBER", "    Номер акта уже использован", kCourier, 10, 0, 0, 220, 80, kBox, kNumberInRegister},
    {"REGSERVER", "    Общий журнал недоступен",      kCourier, 10, 0, 0, 220, 92, kBox, kServerUnavailable},
    {"SHAREDNUMBER", "    Номер для всех станций",  kCourier, 10, 0, 0, 220, 80, kBox, kSharedNumber},
};
// clang-format on

static_assert(AllTemplatesNamed(kRegisterDialogs), "a template whose name is not in kTemplateNames");

}  // namespace

std::span<const DialogTemplate> RegisterDialogs() { return kRegisterDialogs; }
