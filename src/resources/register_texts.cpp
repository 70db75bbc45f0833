#include "resources/register_texts.h"

const char kRegisterMissing[] = "Журнал актов %s не найден.";
const char kRegisterForeign[] = "Файл %s не является журналом актов этой программы; он оставлен без изменений.";
const char kRegisterDamaged[] = "Журнал актов %s повреждён; он оставлен без изменений.";
const char kRegisterLocked[] = "Журнал актов %s занят другой программой.";
const char kRegisterReadOnly[] = "Журнал актов %s доступен только для чтения.";
const char kRegisterOpenFailed[] = "Не удалось открыть журнал актов %s: %s.";
const char kRegisterWriteFailed[] = "Не удалось записать в журнал актов %s: %s.";
const char kRegisterDiskFull[] = "на диске нет места";
const char kRegisterReadFailed[] = "Не удалось прочитать журнал актов %s: %s.";

const char kRegisterFileName[] = "skravel.db";

// Акт №
const char kRegisterNumberPrefix1251[] = "\xC0\xEA\xF2 \xB9 ";
//  от
const char kRegisterNumberMiddle1251[] = " \xEE\xF2 ";
//  уже есть в журнале актов.
const char kRegisterNumberSuffix1251[] =
    " \xF3\xE6\xE5 \xE5\xF1\xF2\xFC \xE2 \xE6\xF3\xF0\xED\xE0\xEB\xE5 \xE0\xEA\xF2\xEE\xE2.";

const char kCliUsage[] =
    "Использование:\n"
    "  skravel register export --from ГГГГ-ММ-ДД --to ГГГГ-ММ-ДД [--output ФАЙЛ] [--station НАЗВАНИЕ]\n"
    "  skravel register summary --from ГГГГ-ММ-ДД --to ГГГГ-ММ-ДД [--station НАЗВАНИЕ]\n"
    "  skravel register verify\n"
    "  skravel register import ФАЙЛ...\n"
    "  skravel register server-init СТРОКА-ПОДКЛЮЧЕНИЯ [--station-role ИМЯ]\n"
    "  skravel register give-up-block\n"
    "С --server СТРОКА-ПОДКЛЮЧЕНИЯ (или с [Register] Server= в skravel.prm) команды работают с общим журналом\n"
    "на сервере PostgreSQL.\n";
const char kCliBadDate[] = "Неверная дата «%s»: нужна дата вида ГГГГ-ММ-ДД.";
const char kCliBadArgument[] = "Неверный аргумент «%s».";
const char kCliOutputFailed[] = "Не удалось записать файл %s: %s.";
const char kCliReadFailed[] = "Журнал актов прочитан не до конца: %s";
const char kCliIntact[] = "Журнал актов в порядке: все записи (%s) на месте.";
const char kCliChanged[] = "Журнал актов нарушен: запись %s изменена.";
const char kCliRemoved[] = "Журнал актов нарушен: запись %s удалена.";
const char kCliInserted[] = "Журнал актов нарушен: запись %s вставлена.";
const char kCliTailRemoved[] = "Журнал актов нарушен: записи после записи %s удалены.";
const char kCliUnreadable[] = "Журнал актов не удалось прочитать после записи %s.";
const char kCliImportBadFile[] = "%s: пропущен, это не файл акта (недопустимая длина или неверный формат).";
const char kCliImportKnown[] = "%s: акт № %s уже есть в журнале актов.";
const char kCliImportAdded[] = "%s: акт № %s добавлен в журнал актов.";
const char kCliImportFailed[] = "%s: не записан в журнал актов. %s";
const char kCliCsvHeader[] = "Номер;Дата;Поставщик;Договор;Автомашина;Марка;Брутто, кг;Тара, кг;Засор, %;Нетто, кг";
const char kCliSummaryPeriod[] = "Сводка журнала актов за период с %s по %s";
const char kCliSummaryTotal[] = "Актов: %s, нетто: %s кг";
const char kCliSummaryGrades[] = "По маркам:";
const char kCliSummarySuppliers[] = "По поставщикам:";
const char kCliSummaryLine[] = "  %s — актов: %s, нетто: %s кг";
