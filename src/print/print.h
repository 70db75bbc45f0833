#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "print/print_page.h"
#include "print/spooler.h"

struct Program;
struct PrintSettings;
struct PrinterPage;
struct ActImage;
struct ActSheet;
class Device;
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
// The printed page a queue's defaults give: its vertical resolution for both axes and
// its margins.
PrintPageSetup PageSetupOf(const QueueDefaults& defaults);
// Begins the printed sheet's page at the setup's resolution, or at that resolution
// halved until both copies and the cut line fit in the printable height; null when
// no page could be begun.
std::unique_ptr<PrintPage> BeginSheetPage(PrintPageMaker& maker, PrintPageSetup setup);

// The printed sheet of an act: the page frame, the two copies and the cut line, on a
// page of that geometry (the printed page and its PDF are the same); `sheet` gives
// the recipient and what the copies show beside the act (act/register_hooks.h).
void DrawPrintedSheet(const ActImage& image, const ActSheet& sheet, Device& dev, const PrinterPage& page);
// Prints another document on the chosen printer by the steps of command 104 (the
// printer check, the driver step, SETPRINTER, the progress window, submitting and
// cancelling); `draw` draws its pages on the document (false: nothing is printed).
// The learned timeout stays as it is and the register is not told.
void PrintDocument(Program& p, const std::function<bool(PrintPage& doc)>& draw);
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
