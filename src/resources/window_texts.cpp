#include "resources/window_texts.h"

const char kMainWindowTitle[] = "Подготовка акта сдачи-приема металлолома";
const char kHelpWindowTitle[] = "Справка: подготовка акта сдачи-приема металлолома";
const char kHelpContentsButton[] = "&Содержание";
const char kHelpIndexButton[] = "&Указатель";
const char kHelpBackButton[] = "&Назад";
const char kPrintJobTitle[] = "Распечатка акта";
const char kNoPrinterStatus[] = "Нет доступного принтера: печать акта невозможна";
