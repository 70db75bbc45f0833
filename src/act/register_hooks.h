#pragma once
// What the act's procedures tell the act register (program/act_register.h), when
// the program has one: every act that enters it and what happens to it. A failed
// record never stops the act; the operator is told at that act (REGFAIL).
#include <string>

#include "program/act_register.h"

struct Program;

// The current act image entered the register: Prepared (`recipient`: the Dst the act
// shows), RestoredFromFile (no recipient; detail: the file). False when it was not recorded.
bool RecordActInRegister(Program& p, RegisterEntryKind kind, const std::string& recipient,
                         const std::string& detail = {});
// Printed, PrintFailed, PrintCancelled or SavedToFile for the current act image.
bool RecordActEvent(Program& p, RegisterEntryKind kind, const std::string& detail = {});

// "Подготовить для печати" gives the assembled `image` its number and makes it the
// current act, in one step of the number's owner (program/act_numbers.h): the act
// is recorded as Prepared (`recipient`: the Dst it shows) and a grade typed for it
// is written to the settings file with the number. Then the lists file gets the
// suppliers and vehicles typed for it. A failure is told (the number not saved:
// NMBNOTSAVED; the act not recorded: REGFAIL) and never stops the act, except
// that a shared register that gives no number (its server out of reach) leaves
// the act unprepared and everything as it was: false, told with REGFAIL.
// A draft taken from an annulled act (ActState::replaces) is recorded as replacing it.
bool GiveNumberAndRecord(Program& p, const ActImage& image, const std::string& recipient);

// What the printed sheet of an act and its PDF show beside the act itself.
struct ActSheet {
    std::string recipient;  // Windows-1251
    bool duplicate = false;  // an act printed again from the register: "ДУБЛИКАТ" on each copy
    std::string anchor;      // the line under each copy (Windows-1251); empty: none
};
// For `image` as the program holds it: an act taken from the register (the current
// reprint) shows the recipient recorded with it and "ДУБЛИКАТ", any other the Dst read
// now. With the option printEntryCode each copy names the act's register entry and
// its control code, when the register holds the act.
ActSheet SheetOf(Program& p, const ActImage& image);
// For an act of the register printed again: its recorded recipient (UTF-8 in `act`).
ActSheet RegisterSheetOf(Program& p, const RegisterAct& act);
// Whether `image` is the current reprint.
bool IsReprint(const Program& p, const ActImage& image);
// Makes act `entry` of the register, with its image, the current reprint.
void SetReprint(Program& p, const RegisterAct& act, const ActImage& image);

// Before "Подготовить для печати" gives the act NextActNumber: when the register
// already holds that number in the current year, the question REGNUMBER names the
// earlier act's date. True to go on ("Да", or nothing to ask), false for "Нет".
bool ConfirmNumberNotInRegister(Program& p);
