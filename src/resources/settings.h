#pragma once
// The settings the program owns, each described once: the file and section it is
// kept in, its key, the kind of value, the value a start without it uses, the values
// accepted, what a newly made file is given, and the code that writes it. Start-up,
// printing, the office dialogs and the register read and write their settings
// through these entries instead of names and defaults of their own.
#include <cstdint>

#include "resources/ini_names.h"
#include "resources/shell_texts.h"

enum class SettingKind : std::uint8_t {
    Number,  // decimal, read up to its first non-digit
    Bits,    // decimal option bits
    Marker,  // "1" while a run is going, "0" once it ended
    Text,    // Windows-1251 text
    Count,   // the count key of a numbered list
    Hash,    // hexadecimal SHA-256
};

struct Setting {
    const char* file;  // kSettingsFileName or kListsFileName
    const char* section;
    const char* key;
    SettingKind kind;
    std::uint32_t start;     // a Number's first value (Nmb: a start without it; Used, Time: a new printer choice)
    std::uint32_t min, max;  // the values a Number or Bits accepts when read
    const char* initial;     // what a newly made file is given; null: the key is not written then
    const char* writtenBy;   // the code that writes it
};

inline constexpr std::uint32_t kAnyNumber = 0xFFFFFFFFu;

// clang-format off
// In the order a newly made file holds them.
inline constexpr Setting kSetGCnt    {kSettingsFileName, kSecCommon,   kKeyGCnt,    SettingKind::Count,  0, 0, kAnyNumber, "0",
                                      "SaveList of the grade list (list editor, exit)"};
inline constexpr Setting kSetExec    {kSettingsFileName, kSecCommon,   kKeyExec,    SettingKind::Marker, 0, 0, 1, "1",
                                      "StartUp (1) and ShutDown (0)"};
inline constexpr Setting kSetDst     {kSettingsFileName, kSecCommon,   kKeyDst,     SettingKind::Text,   0, 0, 0, kDefaultRecipient,
                                      "StartUp (a first start) and the RECIPIENT dialog"};
inline constexpr Setting kSetNmb     {kSettingsFileName, kSecCommon,   kKeyNmb,     SettingKind::Number, 1, 0, kAnyNumber, nullptr,
                                      "SettingsNumbers, the act number's owner: an act prepared, NEWNUMBER, exit"};
inline constexpr Setting kSetMode    {kSettingsFileName, kSecCommon,   kKeyMode,    SettingKind::Bits,   0x80, 0, 127, nullptr,
                                      "an option toggled (at once) and ShutDown; start 0x80: ModeChanged, written at exit"};
inline constexpr Setting kSetPrinter {kSettingsFileName, kSecPrint,    kKeyPrinter, SettingKind::Text,   0, 0, 0, nullptr,
                                      "WritePrintSettings: at once when a printer is chosen, and at exit"};
inline constexpr Setting kSetUsed    {kSettingsFileName, kSecPrint,    kKeyUsed,    SettingKind::Number, 30, 0, kAnyNumber, nullptr,
                                      "WritePrintSettings (a printer chosen, exit); start: a new choice; kept in 16 bits"};
inline constexpr Setting kSetTime    {kSettingsFileName, kSecPrint,    kKeyTime,    SettingKind::Number, 600000, 0, kAnyNumber, nullptr,
                                      "WritePrintSettings (a printer chosen, exit); start: a new choice; ms"};
inline constexpr Setting kSetRegCount{kSettingsFileName, kSecRegister, kKeyRegCount, SettingKind::Count, 0, 0, kAnyNumber, nullptr,
                                      "the register's seal, with each entry"};
inline constexpr Setting kSetRegHash {kSettingsFileName, kSecRegister, kKeyRegHash, SettingKind::Hash,   0, 0, 0, nullptr,
                                      "the register's seal, with each entry"};
inline constexpr Setting kSetPrintCode{kSettingsFileName, kSecRegister, kKeyRegPrintCode, SettingKind::Number, 0, 0, 1, nullptr,
                                      "the option \"under each copy\" toggled (at once); absent: off"};
inline constexpr Setting kSetPCount  {kListsFileName,    kSecCommon,   kKeyPCount,  SettingKind::Count,  0, 0, kAnyNumber, "0",
                                      "SaveList of the supplier list (an act prepared, the list editor, exit)"};
inline constexpr Setting kSetACount  {kListsFileName,    kSecCommon,   kKeyACount,  SettingKind::Count,  0, 0, kAnyNumber, nullptr,
                                      "SaveList of the vehicle list (an act prepared, the list editor, exit)"};
// clang-format on

inline constexpr const Setting* kSettingTable[] = {&kSetGCnt,     &kSetExec,    &kSetDst,       &kSetNmb,
                                                   &kSetMode,     &kSetPrinter, &kSetUsed,      &kSetTime,
                                                   &kSetRegCount, &kSetRegHash, &kSetPrintCode, &kSetPCount,
                                                   &kSetACount};

// The running marker's two values.
inline constexpr char kExecRunning[] = "1";
inline constexpr char kExecEnded[] = "0";

constexpr bool Accepts(const Setting& s, std::uint32_t value) { return value >= s.min && value <= s.max; }
