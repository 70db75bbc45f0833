/*
 * Defines the Russian UTF-8 messages of the shared act register: connection failures, number and
 * station lines, the answers of "server-init" and the settings dialog. Nothing is computed here.
 * Other code picks a text by name and, where it holds %s, puts its values in from left to right.
 * The header must stay included: a namespace-scope const array is private to its source file
 * unless an extern declaration comes first, so without it other files would not link.
 */
#include "resources/server_texts.h"

const char kSharedBadConnInfo[] =
    "Строка подключения к серверу общего журнала записана с ошибкой (нужен вид «host=... dbname=... user=...» "
    "или «service=...»).";
// Refuses a connection string that carries a password. The adjacent literals join into one string,
// so the space before each closing quote keeps the words apart.
const char kSharedPasswordInSettings[] =
    "Пароль не хранится в настройках программы: запишите его в файл ~/.pgpass (или в файл служб PostgreSQL) и "
    "уберите из строки подключения.";
const char kSharedNoServer[] = "Сервер общего журнала недоступен: нет связи с ним, или он не запущен.";
const char kSharedNotAnswering[] = "Сервер общего журнала не отвечает.";
const char kSharedRefused[] =
    "Сервер общего журнала отказал в подключении: этому пользователю с этого компьютера вход не разрешён.";
const char kSharedWrongPassword[] = "Сервер общего журнала не принял пароль: проверьте его в файле ~/.pgpass.";
const char kSharedNoPassword[] = "Сервер общего журнала требует пароль, а в файле ~/.pgpass его нет.";
const char kSharedNoDatabase[] = "На сервере общего журнала нет такой базы данных: проверьте dbname.";
const char kSharedNoRights[] = "У пользователя нет прав на это действие в общем журнале.";
// Quotes the command that kSharedInitUsage describes; a renamed command has to be changed in both
// texts.
const char kSharedNoSchema[] =
    "В базе данных нет общего журнала: его создаёт администратор командой «skravel register server-init».";
const char kSharedLaterVersion[] = "Общий журнал на сервере создан более новой версией программы.";
const char kSharedTls[] = "Не удалось установить защищённое соединение (TLS) с сервером общего журнала.";
const char kSharedBusy[] = "Общий журнал занят другой станцией; попробуйте ещё раз.";
const char kSharedLost[] = "Связь с сервером общего журнала прервалась.";
// The catch-all of the failure texts. With the code 42P01 it ends in "(код 42P01)", which can be
// looked up in PostgreSQL's list of error codes.
const char kSharedOther[] = "Сервер общего журнала сообщил об ошибке (код %s).";
const char kSharedNoClient[] =
    "Не установлена библиотека клиента PostgreSQL (libpq.so.5): общий журнал недоступен. Установите пакет libpq5.";
const char kSharedNotPostgres[] = "По этому адресу отвечает не сервер общего журнала (PostgreSQL).";

const char kSharedNewNumberText[] = "Следующий акт каждой станции общего журнала получит номер %s.";

// Promises that nothing was changed, so it fits only a path that gives up before altering or
// storing the act.
const char kSharedNoNumber[] =
    "Акт не подготовлен: общий журнал не выдал номер, ничего не изменено. Повторите, когда сервер будет доступен.";

// The number stands after a colon, so the Russian wording stays right for 1, 2 or 5 acts alike.
const char kSharedWaiting[] = "Актов ждут отправки в общий журнал: %s";
const char kSharedBlockGivenUp[] = "Номера блока станции записаны в общем журнале как неиспользованные: %s.";
const char kSharedNoBlock[] = "Этот журнал не общий: у станции нет блока номеров.";
const char kSharedCsvStation[] = "Станция";
const char kSharedSummaryStation[] = "Станция: %s";
const char kSharedSummaryStations[] = "По станциям:";

// Unlike the one-line messages, this text carries its own line breaks, the last one included. The
// role name given as the default must match the one the command really uses.
const char kSharedInitUsage[] =
    "Использование: skravel register server-init СТРОКА-ПОДКЛЮЧЕНИЯ [--station-role ИМЯ]\n"
    "  создаёт на сервере PostgreSQL общий журнал актов и роль станций (по умолчанию skravel_station);\n"
    "  пароль роли задаётся средствами PostgreSQL (ALTER ROLE ... PASSWORD), а на станциях хранится в ~/.pgpass.\n";
const char kSharedInitCreated[] = "Общий журнал создан (версия %s); роль станций: %s.";
// Three %s of the same kind: old version, new version, role. Swapped arguments would still print
// without complaint, only wrongly.
const char kSharedInitMigrated[] = "Общий журнал обновлён с версии %s до версии %s; роль станций: %s.";
const char kSharedInitUpToDate[] = "Общий журнал уже создан (версия %s); роль станций %s: ничего не изменено.";
// The doubled backslash is a C++ escape: the reader sees \password, the psql command.
const char kSharedInitRoleMade[] =
    "Создана роль %s без пароля: его задаёт администратор (в psql: \\password ИМЯ-РОЛИ).";
// 63 is PostgreSQL's usual limit for a name in bytes; with only Latin letters, digits and "_"
// allowed, bytes and characters are the same count.
const char kSharedInitBadRole[] = "Недопустимое имя роли «%s»: нужны латинские буквы, цифры и «_», до 63 знаков.";
// No full stop follows %s, so the reason put in has to end its own sentence.
const char kSharedInitFailed[] = "Общий журнал на сервере не создан: %s";

const char kSharedTestOk[] = "Подключение к общему журналу установлено; записей в нём: %s.";
const char kSharedBadText[] =
    "Строка подключения и название станции не должны содержать переводов строки и знаков вне кириллицы и латиницы.";
const char kSharedNoStation[] = "Укажите название станции (например, «Весы 1»): под ним её акты видны в общем журнале.";
// Names the same fallback as kSharedDialogIntro, an empty string meaning the local register; the
// two must keep agreeing.
const char kSharedNoServerGiven[] = "Строка подключения не указана: акты хранятся в журнале этой папки (skravel.db).";
const char kSharedTesting[] = "Подключение к серверу...";
const char kSharedDialogTitle[] = "Общий журнал";
const char kSharedDialogIntro[] =
    "Общий журнал актов на сервере PostgreSQL для нескольких весовых. Пароль в настройках не хранится: "
    "он берётся из файла ~/.pgpass. Пустая строка подключения: журнал в папке программы.";
// The access letters С, Н, З and П differ from one another within the dialog. "Сохранить" and
// "Отмена" carry none, and a new one must avoid those four.
const char kSharedServerLabel[] = "&Строка подключения:";
const char kSharedStationLabel[] = "&Название станции:";
const char kSharedBlockLabel[] = "&Запас номеров для работы без сервера:";
const char kSharedTestButton[] = "&Проверить подключение";
const char kSharedSaveButton[] = "Сохранить";
const char kSharedCancelButton[] = "Отмена";
