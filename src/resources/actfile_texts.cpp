/*
 * Defines the titles, filter and file name parts of the act file dialogs as Windows-1251 bytes.
 */
#include "resources/actfile_texts.h"

// clang-format off
const char kSaveActTitle[] = "C\xEE\xF5\xF0\xE0\xED\xE5\xED\xE8\xE5 \xE0\xEA\xF2\xE0";  // "Cохранение акта"
const char kRestoreActTitle[] = "\xC2\xEE\xF1\xF1\xF2\xE0\xED\xEE\xE2\xEB\xE5\xED\xE8\xE5 \xE0\xEA\xF2\xE0";  // "Восстановление акта"
const char kActFileFilterName[] = "\xC0\xEA\xF2\xFB \xEF\xF0\xE8\xE5\xEC\xE0/\xF1\xE4\xE0\xF7\xE8";  // "Акты приема/сдачи"
const char kActFileFilterPattern[] = "*._am";
// Without the dot: akt12 with this extension becomes akt12._am, which the filter pattern matches.
const char kActFileDefaultExt[] = "_am";
const char kActFileNamePrefix[] = "akt";
// clang-format on
