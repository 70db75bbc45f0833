#pragma once
// Section and key names of the settings file skravel.prm and the lists file skravel.l,
// each defined once.

// The files in the start-up folder.
inline constexpr char kSettingsFileName[] = "skravel.prm";
inline constexpr char kListsFileName[] = "skravel.l";
inline constexpr char kLockFileName[] = "skravel.lck";  // held by the running program

// Sections.
inline constexpr char kSecCommon[] = "Common";      // both files
inline constexpr char kSecGost[] = "GOST";          // settings file: the grade list
inline constexpr char kSecPrint[] = "Print";        // settings file: the printer settings
inline constexpr char kSecPostav[] = "Postav";      // lists file: the supplier list
inline constexpr char kSecAutosp[] = "Autosp";      // lists file: the vehicle list
inline constexpr char kSecRegister[] = "Register";  // settings file: the act register's seal

// Keys of Common in the settings file.
inline constexpr char kKeyGCnt[] = "GCnt";  // number of grades in GOST
inline constexpr char kKeyExec[] = "Exec";  // the running marker
inline constexpr char kKeyDst[] = "Dst";    // the recipient organisation
inline constexpr char kKeyNmb[] = "Nmb";    // the next act number
inline constexpr char kKeyMode[] = "Mode";  // the option bits
// Keys of Common in the lists file.
inline constexpr char kKeyPCount[] = "pCount";  // number of suppliers in Postav
inline constexpr char kKeyACount[] = "aCount";  // number of vehicles in Autosp
// Keys of Print.
inline constexpr char kKeyPrinter[] = "Printer";  // the chosen queue
inline constexpr char kKeyUsed[] = "Used";        // prints left in the learning period
inline constexpr char kKeyTime[] = "Time";        // the print timeout, ms
// Keys of Register: the number of entries and the last entry's hash, so that a
// removed tail of the register is found.
inline constexpr char kKeyRegCount[] = "Count";
inline constexpr char kKeyRegHash[] = "Hash";
// The shared register on a database server: a libpq connection string (never a
// password: that is in ~/.pgpass), and this station's name. No Server: the register
// is skravel.db beside the settings file.
inline constexpr char kKeyRegServer[] = "Server";
inline constexpr char kKeyRegStation[] = "Station";
// Work without the server: this station's block of numbers ("YEAR NEXT LAST [FIRST
// LAST]"), its size (default 10), and the last act kept in skravel.db that was sent.
inline constexpr char kKeyRegBlock[] = "Block";
inline constexpr char kKeyRegBlockSize[] = "BlockSize";
inline constexpr char kKeyRegSent[] = "Sent";
// 1: each copy of an act shows its register entry and control code (absent: off).
inline constexpr char kKeyRegPrintCode[] = "PrintCode";

// Section Scale of the settings file: the scale indicator.
inline constexpr char kSecScale[] = "Scale";
inline constexpr char kKeyScalePort[] = "Port";          // serial device or tcp://HOST:PORT; empty: none
inline constexpr char kKeyScaleBaud[] = "Baud";          // serial speed
inline constexpr char kKeyScaleFrame[] = "Frame";        // data bits, parity, stop bits: 8N1
inline constexpr char kKeyScaleProtocol[] = "Protocol";  // auto, text, frame, request
inline constexpr char kKeyScaleOnly[] = "OnlyFromScale"; // 1: weights only from the scale
