// Dialogs of the act register: the notices REGFAIL (an act not recorded) and
// REGOPEN (the register cannot be used this run), the questions REGNUMBER (an act
// number already in the register for that year) and REGIMPORTNUMBER (the same for an
// act file imported), the notice REGOWNFILE (a save refused over the program's own file).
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

// The number text gets "Акт № N от <date> уже есть в журнале актов." "Нет" comes
// first: it has the keyboard, so that Enter from habit makes no second act of a number.
constexpr ControlTemplate kNumberInRegister[] = {
    {kRegisterNumberText, ControlKind::CenterText,     10,  8, 200, 30, "", 0},
    {-1,                  ControlKind::CenterText,     10, 40, 200, 10, "Подготовить акт с этим номером?", 0},
    {kIdCancel,           ControlKind::DefPushButton, 130, 58,  40, 14, "Нет", kTabStop},
    {kIdOk,               ControlKind::PushButton,     50, 58,  40, 14, "Да", kTabStop},
};

// The import's question for one act file: the text names the file and the act of
// that number already kept. "Нет" first, as above.
constexpr ControlTemplate kImportNumberInRegister[] = {
    {kRegisterNumberText, ControlKind::CenterText,     10,  8, 200, 40, "", 0},
    {-1,                  ControlKind::CenterText,     10, 50, 200, 10, "Добавить этот акт в журнал актов?", 0},
    {kIdCancel,           ControlKind::DefPushButton, 130, 68,  40, 14, "Нет", kTabStop},
    {kIdOk,               ControlKind::PushButton,     50, 68,  40, 14, "Да", kTabStop},
};

// The seal in skravel.prm disagrees with the register; the text says how. Told at
// start-up and at the act that writes the disagreement down.
constexpr ControlTemplate kSealMismatch[] = {
    {-1,                  ControlKind::CenterText,  10,  6, 200, 10, "Журнал актов не совпадает со своей печатью:", 0},
    {kRegisterReasonText, ControlKind::CenterText,  10, 18, 200, 56, "", kBorder},
    {-1,                  ControlKind::CenterText,  10, 78, 200, 10, "Расхождение записывается в журнал актов.", 0},
    {kIdOk,               ControlKind::PushButton,  70, 94,  80, 14, "Принято к сведению", kTabStop},
};

// A file to be written that is one of the program's own; the text names it.
constexpr ControlTemplate kProgramFileRefused[] = {
    {kRegisterReasonText, ControlKind::CenterText,  10,  8, 200, 50, "", kBorder},
    {kIdOk,               ControlKind::PushButton,  70, 66,  80, 14, "Принято к сведению", kTabStop},
};

// The number text gets "Следующий акт каждой станции общего журнала получит номер N."
constexpr ControlTemplate kSharedNumber[] = {
    {kRegisterNumberText, ControlKind::CenterText,  10,  8, 200, 30, "", 0},
    {-1,                  ControlKind::CenterText,  10, 40, 200, 10, "Установить этот номер для всех станций?", 0},
    {kIdOk,               ControlKind::PushButton,  50, 58,  40, 14, "Да", kTabStop},
    {kIdCancel,           ControlKind::PushButton, 130, 58,  40, 14, "Нет", kTabStop},
};

// Data made from the entries that differed from them, found when the register was
// opened; the text says what, and whether it was made again.
constexpr ControlTemplate kDerivedRepaired[] = {
    {kRegisterReasonText, ControlKind::CenterText,  10,  8, 200, 40, "", kBorder},
    {kIdOk,               ControlKind::PushButton,  70, 56,  80, 14, "Принято к сведению", kTabStop},
};

constexpr DialogTemplate kRegisterDialogs[] = {
    {"REGFAIL",   "    Журнал актов",               kCourier, 10, 0, 0, 220, 92, kBox, kRegisterFailed},
    {"REGOPEN",   "    Журнал актов недоступен",    kCourier, 10, 0, 0, 220, 92, kBox, kRegisterUnavailable},
    {"REGNUMBER", "    Номер акта уже использован", kCourier, 10, 0, 0, 220, 80, kBox, kNumberInRegister},
    {"REGSERVER", "    Общий журнал недоступен",      kCourier, 10, 0, 0, 220, 92, kBox, kServerUnavailable},
    {"SHAREDNUMBER", "    Номер для всех станций",  kCourier, 10, 0, 0, 220, 80, kBox, kSharedNumber},
    {"REGIMPORTNUMBER", "    Номер акта уже использован", kCourier, 10, 0, 0, 220, 90, kBox, kImportNumberInRegister},
    {"REGSEAL",   "    Журнал актов нарушен",       kCourier, 10, 0, 0, 220, 116, kBox, kSealMismatch},
    {"REGOWNFILE", "    Файл не записан",          kCourier, 10, 0, 0, 220, 88, kBox, kProgramFileRefused},
    {"REGDERIVED", "    Журнал актов исправлен",   kCourier, 10, 0, 0, 220, 80, kBox, kDerivedRepaired},
};
// clang-format on

static_assert(AllTemplatesNamed(kRegisterDialogs), "a template whose name is not in kTemplateNames");

}  // namespace

std::span<const DialogTemplate> RegisterDialogs() { return kRegisterDialogs; }
