#pragma once
// The numbers shared by the dialog templates, the menu, the accelerators and the code
// that reacts to them. Each is defined here once; templates and code use the names.
#include <cstdint>

// In every dialog the answer buttons are controls 1 and 2: the confirm key reports 1,
// the cancel key (and the window's close button) 2. Static controls have no id (-1).
enum AnswerId : int {
    kIdOk = 1,
    kIdCancel = 2,
};

// The main window's commands: menu items (MAINMENU) and shortcuts (SKACCEL).
enum Command : int {
    kCmdPrepare = 100,        // F2: the input dialog
    kCmdRestore = 101,        // F7: restore an act file
    kCmdSave = 102,           // F8: save the shown act
    kCmdChoosePrinter = 103,  // the printer choice
    kCmdPrint = 104,          // F5: print the shown act
    kCmdExit = 105,           // F10
    kCmdSavePdf = 106,        // the shown act as a PDF file (the printed sheet)
    kCmdRegister = 107,       // F4: the register window "Журнал актов"
    kCmdOnTerritory = 108,    // TERRITORY: the trucks weighed on arrival, "На территории"
    kCmdFirstWeighing = 109,  // the input dialog for a truck weighed on arrival (a scale only)
    kCmdNewNumber = 200,      // F3: NEWNUMBER
    kCmdOptionFirst = 201,    // 201..206: the option toggles, in the order of their bits
    kCmdAutoPrepare = 201,
    kCmdAutoClear = 202,
    kCmdSaveRestore = 203,
    kCmdRemindUnfinished = 204,
    kCmdNoSaveSuppliers = 205,
    kCmdNoSaveVehicles = 206,
    kCmdOptionLast = 206,
    kCmdRecipient = 207,  // RECIPIENT: the recipient Dst
    kCmdEditLists = 208,  // LISTEDIT: the three lists corrected
    kCmdSharedRegister = 209,  // "Общий журнал": the shared register's server and station
    kCmdScale = 210,           // the scale indicator's settings "Весы"
    kCmdPrintEntryCode = 211,  // option: each copy of an act names its register entry and control code
    kCmdHelp = 300,       // F1
    kCmdAbout = 301,
};

// NEWNUMBER.
enum NewNumberControl : int {
    kCurrentNumberField = 100,  // read-only: the number the next act gets now
    kNewNumberField = 101,
};

// ABOUTBOX.
enum AboutControl : int {
    kAboutIcon = 100,
};

// INPUTBOX.
enum InputControl : int {
    kSupplierCombo = 100,
    kContractField = 101,
    kVehicleCombo = 102,
    kClearAllButton = 103,
    kRowNumberField = 104,
    kRowArrows = 105,
    kGradeCombo = 106,
    kGrossField = 107,
    kTareField = 108,
    kContaminationField = 109,
    kClearRowButton = 110,
    kEnterRowButton = 111,
    kScaleLine = 112,       // INPUTSCALE only: the scale's reading
    kStoredTareText = 113,  // INPUTSCALE only: the chosen vehicle's last tare, taken by F6
};
// Cell of table row r (1..5), column c (0 grade, 1 gross, 2 tare, 3 contamination).
constexpr int CellId(std::uint32_t r, int c) { return 200 + 10 * static_cast<int>(r) + c; }

// TERRITORY: the trucks weighed on arrival that wait for their second weighing.
enum TerritoryControl : int {
    kTerritoryList = 100,
    kTerritoryReason = 101,   // why a truck is taken off the list
    kTerritoryTakeOff = 102,  // "Снять с учета"
};

// SCALENOTE: why F9 took no weight.
enum ScaleNoteControl : int {
    kScaleNoteText = 100,
};

// TOOLONG.
enum TooLongControl : int {
    kTooLongField = 100,  // the name of the field whose text is too long
};

// PSELECT.
enum PrinterSelectControl : int {
    kPrinterListBox = 100,
};

// PRINTFAIL.
enum PrintFailControl : int {
    kFailQueueText = 100,  // the queue's name
    kFailErrorText = 101,  // the spooler's own reason
};

// REGFAIL, REGOPEN and REGREAD: the register's own reason. REGNUMBER: the earlier act named.
enum RegisterNoticeControl : int {
    kRegisterReasonText = 100,
    kRegisterNumberText = 100,
};

// RECIPIENT.
enum RecipientControl : int {
    kRecipientField = 100,
};

// LISTEDIT.
enum ListEditControl : int {
    kSupplierBox = 101,
    kVehicleBox = 102,
    kGradeBox = 103,
    kEntryField = 104,  // the text of the chosen entry, edited there
    kChangeButton = 105,
    kDeleteButton = 106,
};

// The register window "Журнал актов" (modeless, laid out by Qt). Its Enter key
// makes the selected act the current one; the cancel key (Esc) closes it.
enum RegisterWindowControl : int {
    kRegFromDate = 100,     // the period's first day
    kRegToDate = 101,       // the period's last day
    kRegSearchField = 102,  // filters as one types
    kRegActList = 103,      // the acts, newest first
    kRegCountText = 104,    // how many acts are shown
    kRegSummaryButton = 105,
    kRegExportButton = 106,
    kRegPdfButton = 107,  // the selected act as a PDF file
    kRegImportButton = 108,
    kRegSummaryText = 109,  // the summary of the acts shown
    kRegPrintSummaryButton = 110,
    kRegSummaryPdfButton = 111,
    // The check: an entry and its control code as a paper gives them (may be empty),
    // the button that checks the register, and what the check found.
    kRegCodeField = 120,
    kRegCheckButton = 121,
    kRegCheckText = 122,
};

// REGIMPORT: what "Импорт актов" did with each file.
enum RegisterImportControl : int {
    kRegImportReport = 100,
};
