#pragma once
#include <cstdint>
#include <vector>

#include "print/spooler.h"

struct Program;
struct PrintSettings;
class DialogHost;
struct DialogEvent;

// Start-up: the printer list and the stored choice from section Print.
void LoadPrinterList(Program& p);
// The list from a listing and, when it has queues, the stored choice from section
// Print of the current file (the second half of LoadPrinterList).
void FillPrinterList(Program& p, ListStatus status, const std::vector<SpoolerQueue>& queues);
// Whether a later listing is wanted: no printer is known (and no print runs).
bool PrinterListWanted(const Program& p);
// A listing made after start-up while no printer was known: when it has queues, the
// list and the stored choice are taken as start-up would have taken them, and with an
// act shown kCmdChoosePrinter and kCmdPrint are enabled. True when printers became known.
bool AdoptLateListing(Program& p, ListStatus status, const std::vector<SpoolerQueue>& queues);
// kCmdChoosePrinter.
void ChoosePrinter(Program& p);
// kCmdPrint.
void PrintAct(Program& p);
// Shutdown: writes the marked keys Printer, Used and Time of section Print into the
// settings file (which becomes the current file).
void WritePrintSettings(Program& p);

// The procedure of PSELECT, listing PrinterList with the chosen printer selected.
bool PrinterSelectProc(Program& p, DialogHost& host, const DialogEvent& ev);
// The learned-timeout rules after a completed print that took elapsedMs.
void ApplyTiming(PrintSettings& s, std::uint32_t elapsedMs);
// Runs the progress window from Open (done by the caller, which noted `start` on
// Program's clock) until it is answered or times out; leaves the result in
// progressResult and, for a completed print, the time in elapsedMs. Closes the window.
void RunProgress(Program& p, std::uint32_t start);
