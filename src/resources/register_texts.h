#pragma once
// Texts of the act register, UTF-8: the reasons a register cannot be used, the
// command line's messages. The core converts them to Windows-1251 for dialogs.

// Why the register cannot be opened or written; %s is the file's path.
extern const char kRegisterMissing[];
extern const char kRegisterForeign[];
extern const char kRegisterDamaged[];
extern const char kRegisterLocked[];
extern const char kRegisterReadOnly[];
extern const char kRegisterOpenFailed[];
extern const char kRegisterWriteFailed[];
extern const char kRegisterDiskFull[];
extern const char kRegisterReadFailed[];
extern const char kRegisterPlantedRows[];
extern const char kRegisterEngineCode[];

// The seal in the settings file against the register: sealed count and code, found
// count and code; then why, in one of three ways.
extern const char kRegisterSealMismatch[];
extern const char kRegisterSealNoFile[];
extern const char kRegisterSealFewer[];
extern const char kRegisterSealOther[];
// No seal at all while the register holds entries: found count and code.
extern const char kRegisterNoSeal[];
extern const char kCliMismatch[];
extern const char kCliAnchor[];
extern const char kCliCodeHeld[];
extern const char kCliCodeNotHeld[];
extern const char kCliCodeNoEntry[];  // entry, the register's count
extern const char kCliRowsPlanted[];
extern const char kCliDamaged[];
extern const char kCliDerivedChanged[];
extern const char kCliDerivedRebuilt[];
extern const char kRegisterDerivedSearch[];
extern const char kRegisterDerivedTotals[];
// Found when the register is opened: what differed ("Тексты поиска", "Итоги по дням"
// or both), made again from the entries or not.
extern const char* const kRegisterDerivedWhat[3];  // search texts, day totals, both
extern const char kRegisterDerivedRepaired[];
extern const char kRegisterDerivedNotRepaired[];
// The entry is kept, its seal not: the settings file, the system's reason.
extern const char kRegisterSealNotWritten[];
extern const char kCliSealBehind[];

// "Аннулировать акт" refused by the register: no such act; act %s annulled already.
extern const char kRegisterNoSuchAct[];
extern const char kRegisterAlreadyAnnulled[];

// The register's file name beside the settings file.
extern const char kRegisterFileName[];

// The question REGNUMBER's text, Windows-1251: "Акт № " number " от " date
// " уже есть в журнале актов."
extern const char kRegisterNumberPrefix1251[];
extern const char kRegisterNumberMiddle1251[];
extern const char kRegisterNumberSuffix1251[];

// The command line's messages (UTF-8); %s stands for a value.
extern const char kCliUsage[];
extern const char kCliBadDate[];
extern const char kCliBadArgument[];
extern const char kCliOutputFailed[];
extern const char kCliReadFailed[];
extern const char kCliIntact[];
extern const char kCliChanged[];
extern const char kCliRemoved[];
extern const char kCliInserted[];
extern const char kCliTailRemoved[];
extern const char kCliUnreadable[];
extern const char kCliImportBadFile[];
extern const char kCliImportKnown[];
extern const char kCliImportAdded[];
extern const char kCliImportFailed[];
extern const char kCliAnnulled[];
extern const char kCliCsvHeader[];
extern const char kCliSummaryPeriod[];
extern const char kCliSummaryTotal[];
extern const char kCliSummaryGrades[];
extern const char kCliSummarySuppliers[];
extern const char kCliSummaryLine[];
// The summary's line of the annulled acts (only when there are any): their count.
extern const char kCliSummaryAnnulled[];
// The CSV's last column of the act's own fields: its heading, and an act in force or annulled.
extern const char kCsvStatusHeader[];
extern const char kCsvStatusValid[];
extern const char kCsvStatusAnnulled[];
extern const char kCliReversedPeriod[];
extern const char kCliNoFolder[];
extern const char kCliOwnFile[];
extern const char kCliPrintFailed[];
extern const char kCliImportRefused[];
extern const char kCliImportSameNumber[];
extern const char kCliSameNumberHint[];
// The register window's import asks about such a file (REGIMPORTNUMBER): file, number, date.
extern const char kImportNumberQuestion[];

// What an imported act file holds that the input dialog would refuse; %s: the row,
// the value, the limit.
extern const char kImportBadDate[];
extern const char kImportNoNumber[];
extern const char kImportNoGrade[];
extern const char kImportBadGross[];
extern const char kImportBadTare[];
extern const char kImportBadContamination[];

// "skravel --help" and "skravel --version".
extern const char kProgramHelp[];
extern const char kProgramVersion[];
