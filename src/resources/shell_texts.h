#pragma once
// Windows-1251 texts of the shell (each shown in its comment).

// The recipient organisation written as Dst on a first start: ООО "Тальвира"
extern const char kDefaultRecipient[];
// Caption of the failed-write notice; the file name follows: Не удалось записать файл
extern const char kWriteFailedCaption[];
