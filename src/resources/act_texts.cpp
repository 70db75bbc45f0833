/*
 * Holds the fixed wording of the act as zero-terminated Windows-1251 bytes, written as escapes so
 * that the encoding of the source cannot alter them. The header has to be included here: its
 * extern declarations give these const arrays external linkage, which they would otherwise lack.
 */
#include "resources/act_texts.h"

// clang-format off
const char kActTitle[] = "\xCF\xD0\xC8\xC5\xCC\xCE-\xD1\xC4\xC0\xD2\xCE\xD7\xCD\xDB\xC9 \xC0\xCA\xD2 \xB9 ";  // "ПРИЕМО-СДАТОЧНЫЙ АКТ № "
// To check a text by its bytes, count from E0 for lowercase а: EE is 14 letters on, о, and F2 is
// 18 on, т.
const char kActDatePrefix[] = "\xEE\xF2 ";  // "от "
const char kHeaderGradeName[] = "\xCD\xE0\xE8\xEC\xE5\xED\xEE\xE2\xE0\xED\xE8\xE5 \xEB\xEE\xEC\xE0";  // "Наименование лома"
// The space after F3 also ends the escape: a \x escape takes in every hex digit that follows, so
// 2787 directly behind it would become part of the same number.
const char kHeaderGradeGost[] = "\xEF\xEE \xC3\xCE\xD1\xD2\xF3 2787-75";  // "по ГОСТу 2787-75"
const char kHeaderWeight[] = "\xC2\xE5\xF1, \xEA\xE3";  // "Вес, кг"
const char kHeaderGross[] = "\xE1\xF0\xF3\xF2\xF2\xEE";  // "брутто"
const char kHeaderTare[] = "\xF2\xE0\xF0\xFB";  // "тары"
const char kHeaderPercent[] = "\xCF\xF0\xEE\xF6\xE5\xED\xF2";  // "Процент"
const char kHeaderContamination[] = "\xE7\xE0\xF1\xEE\xF0\xE0";  // "засора"
const char kLabelRecipient[] = "\xCB\xEE\xEC\xEE\xEF\xEE\xEB\xF3\xF7\xE0\xF2\xE5\xEB\xFC";  // "Ломополучатель"
const char kLabelSupplier[] = "\xCF\xEE\xF1\xF2\xE0\xE2\xF9\xE8\xEA";  // "Поставщик"
const char kLabelContract[] = "\xCD\xEE\xEC\xE5\xF0 \xE4\xEE\xE3\xEE\xE2\xEE\xF0\xE0 \xED\xE0 \xEF\xEE\xF1\xF2\xE0\xE2\xEA\xF3";  // "Номер договора на поставку"
const char kLabelVehicle[] = "\xC3\xEE\xF1. \xB9 \xE0\xE2\xF2\xEE\xEC\xE0\xF8\xE8\xED\xFB";  // "Гос. № автомашины"
const char kSignReceived[] = "\xCF\xEE\xEB\xF3\xF7\xE8\xEB";  // "Получил"
const char kSignHanded[] = "\xD1\xE4\xE0\xEB";  // "Сдал"
const char kValueDash[] = "-   ";
const char kNoValueDash[] = "-";
const char kSignatureRule[] = " ___________________________";
const char kFieldRowJoin[] = ", \xF1\xF2\xF0\xEE\xEA\xE0 ";  // ", строка "
const char kActDuplicate[] = "\xC4\xD3\xC1\xCB\xC8\xCA\xC0\xD2";                                     // "ДУБЛИКАТ"
const char kActAnchorEntry[] = "\xC7\xE0\xEF\xE8\xF1\xFC \xE6\xF3\xF0\xED\xE0\xEB\xE0 \xB9 ";  // "Запись журнала № "
const char kActAnchorCode[] = ", \xEA\xEE\xE4 ";                                                // ", код "
// clang-format on
