#pragma once
// The main window's commands (numbered in resources/ids.h) and their two dialogs.
#include <cstdint>

#include "resources/ids.h"

struct Program;
class DialogHost;
struct DialogEvent;

// The OptionFlags bit of the toggle items kCmdOptionFirst..kCmdOptionLast (0 for any other number).
std::uint8_t OptionBit(int command);

// Runs one command; false when the number is none of the commands above.
bool RunCommand(Program& p, int command);

// kCmdPrepare: the input dialog, reopened after "Очистить все", then the preview.
// For kCmdFirstWeighing the keyboard starts in the vehicle field.
// keepDraft: on the draft as it stands ("Исправить"), whatever AutoClear says.
void PrepareAct(Program& p, bool firstWeighing = false, bool keepDraft = false);
// kCmdOptionFirst..kCmdOptionLast: flips the option, its check mark and ModeChanged.
void ToggleOption(Program& p, int command);
// Whether a menu item is an option with a check mark (the Mode bits and kCmdPrintEntryCode).
bool CheckableCommand(int command);
// kCmdPrintEntryCode: flips the option and its check mark; [Register] PrintCode is
// written at once.
void TogglePrintEntryCode(Program& p);

// Dialog procedures of NEWNUMBER and ABOUTBOX.
bool NewNumberProc(Program& p, DialogHost& host, const DialogEvent& ev);
bool AboutBoxProc(DialogHost& host, const DialogEvent& ev);
