#pragma once
// Start-up and shutdown: the program's state read from and written back to the
// settings file skravel.prm and the lists file skravel.l in the start-up directory.
#include <cstdint>
#include <string>

struct Program;

enum class StartResult {
    Run,        // go on with the main window
    Cancelled,  // the second-start question was answered "Отменить" (or the run was
                // ended by a signal before the running marker): nothing was written
};

// Start-up up to the main window: the paths in startDir (a native path), the first
// start or the running-marker check (DOUBLERUN), the act number, the draft, the
// running marker, the grade list, the options, the supplier and vehicle lists, the
// printer list and the screen page for a screen of dpiX x dpiY dots per inch.
// With deferLists the grade, supplier and vehicle lists and the check of the act
// register's derived data are left for FinishDeferredStart (the lists file is still
// created when missing), so that the main window can be shown first.
StartResult StartUp(Program& p, const std::string& startDir, std::uint32_t dpiX, std::uint32_t dpiY,
                    bool deferLists = false);

// What a deferred start-up left: the register's check of its derived data (and its
// notice), then the lists, in StartUp's order; does nothing when nothing is left.
// Every command and the shutdown run it first.
void FinishDeferredStart(Program& p);

// The check marks of the option items from OptionFlags; kCmdRestore enabled with
// SaveRestore. Runs once the menu exists.
void SetMenuFromOptions(Program& p);

// Writes the program's state back after the message loop: the changed lists, the
// printer keys, the grade list, Nmb, Mode when changed and Exec = "0".
void ShutDown(Program& p);
