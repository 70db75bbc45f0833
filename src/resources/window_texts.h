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
