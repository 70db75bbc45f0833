// Dialogs of printing: the printer choice PSELECT, the notices NOPSELECTED and
// PRINTFAIL and PRINTSENT, the question SETPRINTER and the progress window PRINTDIALOG.
#include "resources/dialog_names.h"
#include "resources/dialog_template.h"
#include "resources/ids.h"

namespace {

constexpr const char* kCourier = "Courier New Cyr";

constexpr unsigned kBox = kDlgCentered | kDlgModalFrame | kDlgNoSysMenu;

// clang-format off
// The list comes first: it has the focus, the arrows pick a line, Enter chooses it.
constexpr ControlTemplate kPrinterSelect[] = {
    {kPrinterListBox, ControlKind::ListBox,     10, 10, 170, 36, "", kTabStop | kVScroll | kBorder | kNoNotify},
    {kIdOk,           ControlKind::PushButton,  20, 56,  40, 14, "Выбрано", kTabStop},
    {kIdCancel,       ControlKind::PushButton, 134, 56,  36, 14, "Отмена", kTabStop},
};

constexpr ControlTemplate kNoPrinterSelected[] = {
    {kIdOk, ControlKind::PushButton,  50, 56,  80, 14, "Принято к сведению", kTabStop},
    {-1,    ControlKind::CenterText,  10, 10, 160, 36,
     "Не определено устройство, которое должно быть использовано для распечатки акта. "
     "Выберите принтер для распечатки акта, а затем повторить данную операцию.", 0},
};

constexpr ControlTemplate kSetPrinter[] = {
    {kIdOk,     ControlKind::DefPushButton, 12, 12,  40, 14, "Готово", kTabStop},
    {kIdCancel, ControlKind::PushButton,    12, 36,  40, 14, "Отмена", kTabStop},
    {-1,        ControlKind::CenterText,    66, 10, 112, 50,
     "Подготовьте принтер для печати и нажмите клавишу ГОТОВО. "
     "Если же Вы решили отказаться от распечатки акта, нажмите клавишу ОТМЕНА.", kBorder},
};

constexpr ControlTemplate kPrintProgress[] = {
    {kIdCancel, ControlKind::PushButton,    12, 12,  40, 14, "Отмена", kTabStop},
    {kIdOk,     ControlKind::DefPushButton, 12, 36,  40, 14, "Готово", kTabStop},
    {-1,        ControlKind::CenterText,    66, 10, 112, 50,
     "Для отмены распечатки акта нажмите клавишу ОТМЕНА.  "
     "Если по завершении распечатки акта данное окно остается на экране, нажмите клавишу ГОТОВО.",
     kBorder},
};

// The spooler refused the job or the queue could not be opened: 100 gets the
// queue's name, 101 the spooler's own reason (its text here stays when there is none).
constexpr ControlTemplate kPrintFailure[] = {
    {-1,             ControlKind::CenterText,  10,  8, 180, 10, "Акт не распечатан. Принтер:", 0},
    {kFailQueueText, ControlKind::CenterText,  10, 20, 180, 10, "", 0},
    {kFailErrorText, ControlKind::CenterText,  10, 34, 180, 30, "Страница для печати не подготовлена.", kBorder},
    {kIdOk,          ControlKind::PushButton,  60, 70,  80, 14, "Принято к сведению", kTabStop},
};

// "Отмена" came after the spooler had already finished the job.
constexpr ControlTemplate kPrintSent[] = {
    {-1, ControlKind::CenterText,  10, 10, 160, 36,
     "Отменить распечатку акта уже нельзя: лист передан на принтер.", kBorder},
    {kIdOk, ControlKind::PushButton,  50, 56,  80, 14, "Принято к сведению", kTabStop},
};

constexpr DialogTemplate kPrintDialogs[] = {
    {"PSELECT",     "Выбирайте принтер для распечатки акта", kCourier, 10, 0, 0, 190, 80,
     kDlgCentered | kDlgNoSysMenu, kPrinterSelect},
    {"NOPSELECTED", "    Распечатка акта отменяется",        kCourier, 10, 0, 0, 180, 84,
     kBox, kNoPrinterSelected},
    {"SETPRINTER",  "     Подготовьте принтер ...",          kCourier, 10, 0, 0, 190, 70,
     kBox, kSetPrinter},
    {"PRINTDIALOG", "     Идет распечатка акта ...",         kCourier, 10, 0, 0, 190, 70,
     kBox | kDlgHidden, kPrintProgress},
    {"PRINTFAIL",   "    Распечатка акта не выполнена",      kCourier, 10, 0, 0, 200, 90,
     kBox, kPrintFailure},
    {"PRINTSENT",   "    Лист уже отправлен на печать",      kCourier, 10, 0, 0, 180, 84,
     kBox, kPrintSent},
};
// clang-format on

static_assert(AllTemplatesNamed(kPrintDialogs), "a template whose name is not in kTemplateNames");

}  // namespace

std::span<const DialogTemplate> PrintDialogs() { return kPrintDialogs; }
