#pragma once
// Texts of the shared act register on a database server, UTF-8: why the server
// cannot be used (one text per kind of failure, never the engine's own words),
// and the messages of "skravel register server-init".

// Why a call to the server failed.
extern const char kSharedBadConnInfo[];
extern const char kSharedPasswordInSettings[];
extern const char kSharedNoServer[];
extern const char kSharedNotAnswering[];
extern const char kSharedRefused[];
extern const char kSharedWrongPassword[];
extern const char kSharedNoPassword[];
extern const char kSharedNoDatabase[];
extern const char kSharedNoRights[];
extern const char kSharedNoSchema[];
extern const char kSharedLaterVersion[];
extern const char kSharedTls[];
extern const char kSharedBusy[];
extern const char kSharedLost[];
extern const char kSharedOther[];  // %s: the server's five-character error code
extern const char kSharedNotPostgres[];
extern const char kSharedNoClient[];  // libpq cannot be opened

// The question of NEWNUMBER on a shared register; %s: the number.
extern const char kSharedNewNumberText[];

// "Подготовить для печати" without a number from the shared register.
extern const char kSharedNoNumber[];

// The status line while acts wait to be sent; %s: how many.
extern const char kSharedWaiting[];
extern const char kSharedBlockGivenUp[];
extern const char kSharedNoBlock[];

// The station in the CSV, the summary and the register window.
extern const char kSharedCsvStation[];
extern const char kSharedSummaryStation[];  // %s: the station the summary is limited to
extern const char kSharedSummaryStations[];

// server-init.
extern const char kSharedInitUsage[];
extern const char kSharedInitCreated[];   // %s: version, %s: role
extern const char kSharedInitMigrated[];  // %s: from, %s: to, %s: role
extern const char kSharedInitUpToDate[];  // %s: version, %s: role
extern const char kSharedInitRoleMade[];  // %s: role
extern const char kSharedInitBadRole[];   // %s: the name given
extern const char kSharedInitFailed[];    // %s: why

// The dialog "Общий журнал" in "Настройки": its texts, and why settings are refused.
extern const char kSharedTestOk[];  // %s: the number of entries on the server
extern const char kSharedBadText[];
extern const char kSharedNoStation[];
extern const char kSharedNoServerGiven[];
extern const char kSharedTesting[];
extern const char kSharedDialogTitle[];
extern const char kSharedDialogIntro[];
extern const char kSharedServerLabel[];
extern const char kSharedStationLabel[];
extern const char kSharedBlockLabel[];
extern const char kSharedTestButton[];
extern const char kSharedSaveButton[];
extern const char kSharedCancelButton[];
