/*
 * Holds the act register's messages, from failures to open the file to the command line's reports
 * and help. Most are templates whose values replace %s from left to right, counts and weights
 * included, so the order of the placeholders is part of the agreement with the calling code. Some
 * texts are fragments made to fill the %s of another, and the inner one has to be filled first.
 * Some also contain a bare percent sign, so the filling must replace %s alone; a printf call would
 * misread them.
 */
#include "resources/register_texts.h"

const char kRegisterMissing[] = "Журнал актов %s не найден.";
const char kRegisterForeign[] = "Файл %s не является журналом актов этой программы; он оставлен без изменений.";
const char kRegisterDamaged[] = "Журнал актов %s повреждён; он оставлен без изменений.";
const char kRegisterLocked[] = "Журнал актов %s занят другой программой.";
const char kRegisterReadOnly[] = "Журнал актов %s доступен только для чтения.";
const char kRegisterOpenFailed[] = "Не удалось открыть журнал актов %s: %s.";
const char kRegisterWriteFailed[] = "Не удалось записать в журнал актов %s: %s.";
// Lower case and without a full stop, because it is a reason for the last %s of a text such as
// kRegisterWriteFailed, which brings the colon and the full stop itself.
const char kRegisterDiskFull[] = "на диске нет места";
const char kRegisterPlantedRows[] =
    "в файл извне вставлены строки таблицы для ещё не сделанной записи (проверьте журнал: skravel register verify)";
const char kRegisterEngineCode[] = "ошибка базы данных SQLite с кодом %s";
const char kRegisterReadFailed[] = "Не удалось прочитать журнал актов %s: %s.";

// The seal's count and code come first, the register's second; swapped, the message would blame
// the wrong side. It ends without a blank, so a following explanation needs its own separator.
const char kRegisterSealMismatch[] =
    "Печать журнала в skravel.prm (записей: %s, код %s) не совпадает с журналом актов (записей: %s, код %s).";
const char kRegisterSealNoFile[] = "Файл журнала skravel.db удалён или заменён новым.";
const char kRegisterSealFewer[] = "Из журнала удалены записи, или его заменили более старой копией.";
const char kRegisterSealOther[] = "Журнал заменён другим или изменён.";
// The file and section names are written out here and do not follow kSettingsFileName or
// kSecRegister when those change.
const char kRegisterNoSeal[] =
    "В skravel.prm нет раздела [Register] с печатью журнала, а в журнале актов записей: %s (код %s).";
const char kRegisterSealNotWritten[] =
    "Запись внесена в журнал актов, но его печать не записана в %s: %s. Печать отстаёт от журнала.";
// The seal's count comes first. With 5 in the seal and 7 in the register, entries 6 and 7 are the
// unconfirmed ones.
const char kCliSealBehind[] =
    "Журнал актов не подтверждён: печать в skravel.prm отстаёт (записей в печати: %s, в журнале: %s) — "
    "она не была записана; записи до неё целы, записи после неё печатью не подтверждены.";
const char kCliDamaged[] =
    "Журнал актов повреждён: проверка целостности файла нашла повреждённые страницы (сообщений: %s). "
    "Восстановите skravel.db из резервной копии.";
const char kCliRowsPlanted[] = "Журнал актов нарушен: строки таблицы для записи %s вставлены без записи.";
// The verb is plural, so the value must be a plural noun phrase, as the two kRegisterDerived
// fragments below are.
const char kCliDerivedChanged[] = "Журнал актов нарушен: %s не совпадают с записями.";
const char kCliDerivedRebuilt[] = "Тексты поиска и итоги построены заново из записей журнала.";
const char kRegisterDerivedSearch[] = "тексты поиска";
const char kRegisterDerivedTotals[] = "итоги за %s";
// Index 2 means both kinds at once, not a third kind. The entries begin with a capital because
// they open the sentences of the two templates that follow.
const char* const kRegisterDerivedWhat[3] = {"Тексты поиска", "Итоги по дням", "Тексты поиска и итоги по дням"};
const char kRegisterDerivedRepaired[] =
    "%s журнала актов не совпадали с его записями (изменены вне программы) и построены заново из записей.";
const char kRegisterDerivedNotRepaired[] =
    "%s журнала актов не совпадают с его записями (изменены вне программы); построить их заново не удалось.";
const char kCliAnchor[] = "Состояние журнала актов: записей %s, контрольный код %s.";
const char kCliCodeHeld[] = "Запись %s с контрольным кодом %s в журнале актов есть.";
const char kCliCodeNotHeld[] = "Записи %s с контрольным кодом %s в журнале актов нет: журнал заменён или изменён.";
// For an entry number the register does not have, unlike kCliCodeNotHeld, which speaks of an entry
// together with its code. Asked for entry 12 in a register of 9, it takes 12 and then 9.
const char kCliCodeNoEntry[] =
    "Записи %s в журнале актов нет (в нём записей: %s): журнал заменён или изменён.";
const char kCliMismatch[] = "Журнал актов нарушен: запись %s отмечает расхождение с печатью. %s";

const char kRegisterNoSuchAct[] = "Такого акта нет в журнале актов.";
const char kRegisterAlreadyAnnulled[] = "Акт № %s уже аннулирован.";

// The name is also written out in kRegisterSealNoFile, kCliDamaged and kProgramHelp, which must
// change with it.
const char kRegisterFileName[] = "skravel.db";

// Акт №
const char kRegisterNumberPrefix1251[] = "\xC0\xEA\xF2 \xB9 ";
//  от
const char kRegisterNumberMiddle1251[] = " \xEE\xF2 ";
//  уже есть в журнале актов.
const char kRegisterNumberSuffix1251[] =
    " \xF3\xE6\xE5 \xE5\xF1\xF2\xFC \xE2 \xE6\xF3\xF0\xED\xE0\xEB\xE5 \xE0\xEA\xF2\xEE\xE2.";

// Ends with its own line break, as do the help and version texts; the other messages here have
// none, so the code that prints them must add it.
const char kCliUsage[] =
    "Использование:\n"
    "  skravel register export --from ГГГГ-ММ-ДД --to ГГГГ-ММ-ДД [--output ФАЙЛ] [--station НАЗВАНИЕ]\n"
    "  skravel register summary --from ГГГГ-ММ-ДД --to ГГГГ-ММ-ДД [--station НАЗВАНИЕ]\n"
    "  skravel register verify [--code N:КОД]\n"
    "  skravel register import [--allow-same-number] ФАЙЛ...\n"
    "  skravel register annul --entry N --reason ПРИЧИНА\n"
    "  skravel register server-init СТРОКА-ПОДКЛЮЧЕНИЯ [--station-role ИМЯ]\n"
    "  skravel register give-up-block\n"
    "С --server СТРОКА-ПОДКЛЮЧЕНИЯ (или с [Register] Server= в skravel.prm) команды работают с общим журналом\n"
    "на сервере PostgreSQL. К каждой команде можно добавить --dir ПАПКА: журнал актов этой папки вместо текущей.\n";
const char kCliBadDate[] = "Неверная дата «%s»: нужна дата вида ГГГГ-ММ-ДД.";
const char kCliBadArgument[] = "Неверный аргумент «%s».";
const char kCliOutputFailed[] = "Не удалось записать файл %s: %s.";
const char kCliReadFailed[] = "Журнал актов прочитан не до конца: %s";
const char kCliIntact[] = "Журнал актов в порядке: все записи (%s) на месте.";
const char kCliChanged[] = "Журнал актов нарушен: запись %s изменена.";
const char kCliRemoved[] = "Журнал актов нарушен: запись %s удалена.";
const char kCliInserted[] = "Журнал актов нарушен: запись %s вставлена.";
// Takes the last entry still present, not the first one lost: if 10 were sealed and 8 remain, the
// value is 8.
const char kCliTailRemoved[] = "Журнал актов нарушен: записи после записи %s удалены.";
const char kCliUnreadable[] = "Журнал актов не удалось прочитать после записи %s.";
const char kCliImportBadFile[] = "%s: пропущен, это не файл акта (недопустимая длина или неверный формат).";
const char kCliImportKnown[] = "%s: акт № %s уже есть в журнале актов.";
const char kCliImportAdded[] = "%s: акт № %s добавлен в журнал актов.";
const char kCliAnnulled[] = "Акт № %s (запись %s) аннулирован.";
// The second %s stands after a full stop, so it needs a whole sentence, whereas kCliImportRefused
// takes a fragment.
const char kCliImportFailed[] = "%s: не записан в журнал актов. %s";
// Semicolons separate the 11 columns because headings such as the gross weight contain a comma.
// Rows must keep this order, and a column added behind needs its own leading semicolon.
const char kCliCsvHeader[] =
    "Номер;Дата;Время;Поставщик;Договор;Автомашина;Марка;Брутто, кг;Тара, кг;Засор, %;Нетто, кг";
const char kCliSummaryPeriod[] = "Сводка журнала актов за период с %s по %s";
const char kCliSummaryTotal[] = "Актов: %s, нетто: %s кг";
const char kCliSummaryGrades[] = "По маркам:";
const char kCliSummarySuppliers[] = "По поставщикам:";
const char kCliSummaryLine[] = "  %s — актов: %s, нетто: %s кг";
const char kCliSummaryAnnulled[] = "Аннулировано актов: %s (в итоги не входят)";
const char kCsvStatusHeader[] = "Состояние";
const char kCsvStatusValid[] = "действует";
const char kCsvStatusAnnulled[] = "аннулирован";
const char kCliReversedPeriod[] = "Неверный период: начало %s позже конца %s.";
const char kCliNoFolder[] = "Папка %s не найдена.";
const char kCliOwnFile[] =
    "Файл %s — файл самой программы (настройки, списки, журнал актов или блокировка); в него ничего не записано.";
const char kCliPrintFailed[] = "Не удалось вывести результат: %s.";
const char kCliImportRefused[] = "%s: пропущен, %s.";
// Another act already has this number; kCliImportKnown is for an act that is itself in the
// register. The switch named in the hint below must match kCliUsage.
const char kCliImportSameNumber[] = "%s: пропущен, в журнале актов уже есть акт № %s от %s.";
const char kCliSameNumberHint[] = "Чтобы добавить такие файлы, укажите --allow-same-number.";

const char kImportNumberQuestion[] = "%s: акт № %s от %s уже есть в журнале актов.";

const char kImportBadDate[] = "дата акта «%s» не является датой";
const char kImportNoNumber[] = "у акта нет номера";
const char kImportNoGrade[] = "в строке %s не указана марка";
const char kImportBadGross[] = "в строке %s брутто %s кг (допустимо от 1 до %s кг)";
// Equal weights are refused too. Row 2 with tare 900 and gross 800 takes 2, 900, 800, and the
// result then fills the last %s of kCliImportRefused.
const char kImportBadTare[] = "в строке %s тара %s кг не меньше брутто %s кг";
// Only the upper limit is passed in; the lower limit of 1 is fixed in the wording, here and for
// the gross weight.
const char kImportBadContamination[] = "в строке %s засор %s % (допустимо от 1 до %s %)";

// Points to commands listed below and ends with a blank line, so kCliUsage has to be printed after
// it.
const char kProgramHelp[] =
    "skravel — приемо-сдаточные акты на металлолом.\n"
    "\n"
    "Использование:\n"
    "  skravel                 окно программы; файлы программы в текущей папке\n"
    "  skravel register ...    журнал актов без экрана (команды ниже)\n"
    "  skravel --help          эта справка\n"
    "  skravel --version       версия программы\n"
    "\n"
    "Файлы в текущей папке: skravel.prm (настройки), skravel.l (списки),\n"
    "skravel.db (журнал актов), skravel.lck (блокировка работающей программы).\n"
    "\n";
// The about box states the version in its own text, so both places change together.
const char kProgramVersion[] = "skravel 2.00\n";
