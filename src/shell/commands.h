#pragma once
// The main window's commands: menu items and shortcuts by number.
#include <cstdint>

struct Program;
class DialogHost;
struct DialogEvent;

enum Command : int {
    kCmdPrepare = 100,        // F2: the input dialog
    kCmdRestore = 101,        // F7: restore an act file
    kCmdSave = 102,           // F8: save the shown act
    kCmdChoosePrinter = 103,  // the printer choice
    kCmdPrint = 104,          // F5: print the shown act
    kCmdExit = 105,           // F10
    kCmdNewNumber = 200,      // F3: NEWNUMBER
    kCmdOptionFirst = 201,    // 201..206: the option toggles
    kCmdOptionLast = 206,
    kCmdRecipient = 207,      // RECIPIENT: the recipient Dst
    kCmdEditLists = 208,      // LISTEDIT: the three lists corrected
    kCmdHelp = 300,           // F1
    kCmdAbout = 301,
};

// The OptionFlags bit of toggle item 201..206 (0 for any other number).
std::uint8_t OptionBit(int command);

// Runs one command; false when the number is none of the commands above.
bool RunCommand(Program& p, int command);

// Command 100: the input dialog, reopened after "Очистить все", then the preview.
void PrepareAct(Program& p);
// Commands 201..206: flips the option, its check mark and ModeChanged.
void ToggleOption(Program& p, int command);

// Dialog procedures of NEWNUMBER and ABOUTBOX.
bool NewNumberProc(Program& p, DialogHost& host, const DialogEvent& ev);
bool AboutBoxProc(DialogHost& host, const DialogEvent& ev);
