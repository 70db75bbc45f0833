#pragma once
// The texts of the act file dialogs, Windows-1251 bytes ended by a zero byte.

extern const char kSaveActTitle[];          // "Cохранение акта" (the first letter is the Latin C)
extern const char kRestoreActTitle[];       // "Восстановление акта"
extern const char kActFileFilterName[];     // "Акты приема/сдачи"
extern const char kActFileFilterPattern[];  // "*._am"
extern const char kActFileDefaultExt[];     // "_am"
extern const char kActFileNamePrefix[];     // "akt": the proposed name is "akt" and the act number
