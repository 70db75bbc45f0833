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
extern const char kCliCsvHeader[];
extern const char kCliSummaryPeriod[];
extern const char kCliSummaryTotal[];
extern const char kCliSummaryGrades[];
extern const char kCliSummarySuppliers[];
extern const char kCliSummaryLine[];
