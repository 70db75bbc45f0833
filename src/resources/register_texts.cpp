#include "resources/register_texts.h"

const char kRegisterMissing[] = "Журнал актов %s не найден.";
const char kRegisterForeign[] = "Файл %s не является журналом актов этой программы; он оставлен без изменений.";
const char kRegisterDamaged[] = "Журнал актов %s повреждён; он оставлен без изменений.";
const char kRegisterLocked[] = "Журнал актов %s занят другой программой.";
const char kRegisterReadOnly[] = "Журнал актов %s доступен только для чтения.";
const char kRegisterOpenFailed[] = "Не удалось открыть журнал актов %s: %s.";
const char kRegisterWriteFailed[] = "Не удалось записать в журнал актов %s: %s.";
const char kRegisterReadFailed[] = "Не удалось прочитать журнал актов %s: %s.";

const char kRegisterSection[] = "Register";
const char kRegisterCountKey[] = "Count";
const char kRegisterHashKey[] = "Hash";
const char kRegisterFileName[] = "skravel.db";

// Акт № 
const char kRegisterNumberPrefix1251[] = "\xC0\xEA\xF2 \xB9 ";
//  от 
const char kRegisterNumberMiddle1251[] = " \xEE\xF2 ";
//  уже есть в журнале актов.
const char kRegisterNumberSuffix1251[] = " \xF3\xE6\xE5 \xE5\xF1\xF2\xFC \xE2 \xE6\xF3\xF0\xED\xE0\xEB\xE5 \xE0\xEA\xF2\xEE\xE2.";
