#pragma once
// The texts of the printed act, Windows-1251 bytes ended by a zero byte.

extern const char kActTitle[];  // "ПРИЕМО-СДАТОЧНЫЙ АКТ № "  (title line; the act number follows)
extern const char kActDatePrefix[];        // "от "  (date line; the act's date text follows)
extern const char kHeaderGradeName[];      // "Наименование лома"
extern const char kHeaderGradeGost[];      // "по ГОСТу 2787-75"
extern const char kHeaderWeight[];         // "Вес, кг"
extern const char kHeaderGross[];          // "брутто"
extern const char kHeaderTare[];           // "тары"
extern const char kHeaderPercent[];        // "Процент"
extern const char kHeaderContamination[];  // "засора"
extern const char kLabelRecipient[];       // "Ломополучатель"
extern const char kLabelSupplier[];        // "Поставщик"
extern const char kLabelContract[];        // "Номер договора на поставку"
extern const char kLabelVehicle[];         // "Гос. № автомашины"
extern const char kSignReceived[];         // "Получил"
extern const char kSignHanded[];           // "Сдал"
// "-   ": before a value of a labelled line; "-" alone when the line has no value.
extern const char kValueDash[];
extern const char kNoValueDash[];
// " ___________________________" (a space and 27 underscores) after a signature word.
extern const char kSignatureRule[];
// Joins a grade's row number to the column's name in the TOOLONG notice: ", строка "
extern const char kFieldRowJoin[];
// Beside the title of each copy of an act printed again from the register: "ДУБЛИКАТ"
extern const char kActDuplicate[];
// Under each copy, with the option on: "Запись журнала № " entry ", код " control code
extern const char kActAnchorEntry[];
extern const char kActAnchorCode[];
