#pragma once
// Texts of the windows that are not made from dialog templates (the main window, the
// help window) and of the print job, UTF-8 as the templates' texts.

// Подготовка акта сдачи-приема металлолома
extern const char kMainWindowTitle[];
// Справка: подготовка акта сдачи-приема металлолома
extern const char kHelpWindowTitle[];
// The help window's buttons; "&" marks the access letter.
extern const char kHelpContentsButton[];  // &Содержание
extern const char kHelpIndexButton[];     // &Указатель
extern const char kHelpBackButton[];      // &Назад
// Распечатка акта: the title of every print job.
extern const char kPrintJobTitle[];
// The main window's status while no printer is known.
extern const char kNoPrinterStatus[];  // Нет доступного принтера: печать акта невозможна

// The register window "Журнал актов": the list's column headings, in their order.
// №, Дата, Время, Поставщик, Договор, Автомашина, Нетто (кг), Напечатан
extern const char* const kRegisterColumns[8];
extern const char kRegisterPrintedNo[];     // нет
extern const char kRegisterPrintedOnce[];   // да
extern const char kRegisterPrintedTimes[];  // да (%s): printed %s times
extern const char kRegisterCount[];         // Актов: %s
// The window's caption, its labels and buttons (& marks the access key), and what it
// shows while an answer of the register is awaited for more than about a second.
extern const char kRegisterWindowTitle[];  // Журнал актов
// A control's text: a button's own, or the label before a field.
struct RegisterWindowText {
    int id;  // the control (ids.h)
    const char* text;
};
extern const RegisterWindowText kRegisterWindowTexts[18];
// The check's words while it runs, and for a code field that is not an entry and a code.
extern const char kRegisterChecking[];
extern const char kRegisterCodeNotRead[];
extern const char kRegisterWaiting[];  // Журнал актов: ожидание ответа…
// The list's last column: an annulled act's mark (when, why) and the act an act replaces.
extern const char kRegisterMarksColumn[];   // Отметки
extern const char kRegisterMarkAnnulled[];  // аннулирован %s: %s
extern const char kRegisterMarkReplaces[];  // взамен акта № %s
// "Аннулировать акт" and "Исправить": the act named in REGANNUL (number, date text,
// supplier); no reason typed; an annulled act refused as valid (number, when, why);
// "Исправить" on an act in force (its number).
extern const char kAnnulActLine[];
extern const char kAnnulNoReason[];
extern const char kAnnulledRefused[];
extern const char kCorrectInForce[];
// The register cannot be used this run (REGOPEN's reason).
extern const char kRegisterNotOpen[];
// The file dialogs of the register window and of "Сохранение акта в PDF"; the
// proposed names are these prefixes with the act number or the period.
extern const char kActPdfTitle[];        // Сохранение акта в PDF
extern const char kSummaryPdfTitle[];    // Сохранение сводки в PDF
extern const char kPdfFilterName[];      // Документы PDF
extern const char kPdfFilterPattern[];   // *.pdf
extern const char kPdfDefaultExt[];      // pdf
extern const char kCsvTitle[];           // Экспорт актов
extern const char kCsvFilterName[];      // Таблицы CSV
extern const char kCsvFilterPattern[];   // *.csv
extern const char kCsvDefaultExt[];      // csv
extern const char kImportTitle[];        // Импорт актов
extern const char kSummaryFilePrefix[];  // svodka_
extern const char kExportFilePrefix[];   // akty_
// The summary's line naming the search it was made with: "Поиск: «%s»".
extern const char kSummarySearch[];
// The summary page's running foot: "Лист %s".
extern const char kSummarySheet[];

// Said on stderr when the program cannot reach a display, instead of Qt's English
// advice: no DISPLAY at all; a DISPLAY (its value for the %s) where nothing answers.
extern const char kNoDisplayText[];       // не задан дисплей (переменная DISPLAY пуста) ...
extern const char kDisplayUnreachable[];  // не удалось подключиться к X-серверу «%s» ...
// The menu launcher's data folder could not be made; the folder's name follows.
extern const char kDataFolderErrorText[];  // Не удалось создать папку данных программы:
// The title of an act's PDF document: number, date text.
extern const char kActDocumentTitle[];
