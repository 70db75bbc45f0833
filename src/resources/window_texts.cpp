/*
 * Holds the UTF-8 wording of the main, help and register windows, the file dialogs, the PDF titles
 * and the notices for a start without a display. Most entries are plain strings or %s patterns
 * filled in elsewhere, while the register window's captions form a table that pairs each control
 * id with its text. The two arrays have their sizes fixed in the header as well, so adding an
 * entry means changing both places.
 */
#include "resources/window_texts.h"

#include "resources/ids.h"

const char kMainWindowTitle[] = "Подготовка акта сдачи-приема металлолома";
const char kHelpWindowTitle[] = "Справка: подготовка акта сдачи-приема металлолома";
const char kHelpContentsButton[] = "&Содержание";
const char kHelpIndexButton[] = "&Указатель";
const char kHelpBackButton[] = "&Назад";
const char kPrintJobTitle[] = "Распечатка акта";
const char kNoPrinterStatus[] = "Нет доступного принтера: печать акта невозможна";

// A heading's index is its column number, so the order must match the order in which the cells are
// filled. Too few headings would still compile and leave null pointers at the end. The marks
// column has its own text, kRegisterMarksColumn.
const char* const kRegisterColumns[8] = {"№",       "Дата",       "Время",      "Поставщик",
                                         "Договор", "Автомашина", "Нетто (кг)", "Напечатан"};
// Three forms for the printed column: an act never printed shows "нет", one printed once "да", and
// one printed 3 times "да (3)".
const char kRegisterPrintedNo[] = "нет";
const char kRegisterPrintedOnce[] = "да";
const char kRegisterPrintedTimes[] = "да (%s)";
const char kRegisterCount[] = "Актов: %s";
const char kRegisterWindowTitle[] = "Журнал актов";
// clang-format off
const RegisterWindowText kRegisterWindowTexts[18] = {
    {kRegFromDate, "Период с"},   {kRegToDate, "по"},    {kRegSearchField, "Поиск"},
    {kIdOk, "&Открыть акт"},        {kRegPdfButton, "Акт в &PDF"},        {kRegSummaryButton, "&Сводка"},
    {kRegExportButton, "&Экспорт"}, {kRegImportButton, "&Импорт актов"},  {kIdCancel, "&Закрыть"},
    {kRegPrintSummaryButton, "Пе&чать сводки"}, {kRegSummaryPdfButton, "Сводка в PD&F"},
    {kRegCountText, ""},            {kRegSummaryText, ""},
    {kRegCodeField, "&Код с бумаги"}, {kRegCheckButton, "Про&верить журнал"}, {kRegCheckText, ""},
    {kRegAnnulButton, "&Аннулировать акт"}, {kRegCorrectButton, "Ис&править"},
};
// clang-format on
const char kRegisterWaiting[] = "Журнал актов: ожидание ответа…";
const char kRegisterMarksColumn[] = "Отметки";
const char kRegisterMarkAnnulled[] = "аннулирован %s: %s";
const char kRegisterMarkReplaces[] = "взамен акта № %s";
const char kAnnulActLine[] = "Акт № %s от %s, %s";
const char kAnnulNoReason[] = "Укажите причину аннулирования акта.";
// Takes number, date and reason in that order. It quotes the button "Исправить", as
// kCorrectInForce does, so a new caption in kRegisterWindowTexts must be carried over to both.
const char kAnnulledRefused[] =
    "Акт № %s аннулирован %s: %s. Его нельзя напечатать или сохранить в PDF как действующий; "
    "акт взамен готовит «Исправить».";
const char kCorrectInForce[] = "Акт № %s действует. «Исправить» готовит новый акт взамен аннулированного: "
                               "сначала аннулируйте этот акт.";
const char kRegisterNotOpen[] = "Журнал актов не открыт.";
const char kRegisterChecking[] = "Журнал актов проверяется…";
// The sample shows the form expected: entry number, colon, then four groups of four hexadecimal
// digits. It has to stay a form that the code field accepts.
const char kRegisterCodeNotRead[] =
    "Код с бумаги не понят: введите номер записи и контрольный код, например 123:1a2b-3c4d-5e6f-7a8b.";
const char kActDocumentTitle[] = "Приемо-сдаточный акт № %s от %s";
const char kActPdfTitle[] = "Сохранение акта в PDF";
const char kSummaryPdfTitle[] = "Сохранение сводки в PDF";
const char kPdfFilterName[] = "Документы PDF";
const char kPdfFilterPattern[] = "*.pdf";
// The bare extension, without the asterisk and dot of the pattern above; both must name the same
// file type.
const char kPdfDefaultExt[] = "pdf";
const char kCsvTitle[] = "Экспорт актов";
const char kCsvFilterName[] = "Таблицы CSV";
const char kCsvFilterPattern[] = "*.csv";
const char kCsvDefaultExt[] = "csv";
const char kImportTitle[] = "Импорт актов";
// Latin letters keep this part of the proposed file name plain ASCII; the underscore parts it from
// what is added.
const char kSummaryFilePrefix[] = "svodka_";
const char kExportFilePrefix[] = "akty_";
const char kSummarySearch[] = "Поиск: «%s»";
const char kSummarySheet[] = "Лист %s";

// Has no line break at the end, so whoever prints it must add one; the same holds for the next
// text.
const char kNoDisplayText[] =
    "skravel: не задан дисплей (переменная DISPLAY пуста): программе нужен графический сеанс X11. "
    "Запустите её из графического сеанса или через ssh -X.";
const char kDisplayUnreachable[] =
    "skravel: не удалось подключиться к X-серверу «%s» (переменная DISPLAY): он не запущен "
    "или недоступен этому пользователю.";
// Stops right at the colon, so the space before the folder's name has to come from the code that
// appends it.
const char kDataFolderErrorText[] = "Не удалось создать папку данных программы:";
