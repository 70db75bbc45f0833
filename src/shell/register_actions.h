#pragma once
// What the register window (and command 106) do, without naming the window system:
// take an act from the register, save an act or the summary as PDF, print the
// summary, export CSV, import act files. Every one tells the operator of a failure.
#include <cstdint>
#include <string>

#include "program/act_register.h"

struct Program;
struct ActImage;
struct ActSheet;

// Makes act `entry` of the register the current act, as restoring its act file does:
// the shown act goes, the image is replaced whole (the draft and NextActNumber stay),
// the preview shows it and the act's commands are available. It is the current
// reprint: printed and saved as PDF with the recipient recorded with it and
// "ДУБЛИКАТ" on each copy. False, with nothing changed, when the register has no such act
// or it is annulled (told).
bool TakeActFromRegister(Program& p, std::int64_t entry);

// The printed sheet of the act (two copies and the cut line) as a PDF document, on a
// 300 dpi A4 page with quarter-inch margins. False when none could be made.
bool MakeActPdf(Program& p, const ActImage& image, const ActSheet& sheet, std::string& pdf);
// Command 106: the save dialog proposes akt<number>.pdf, then the PDF of the act as
// it prints.
void SaveActPdf(Program& p, const ActImage& image);
// The window's "Акт в PDF": the same for act `entry` of the register, a duplicate
// with its recorded recipient.
void SaveRegisterActPdf(Program& p, std::int64_t entry);

// The summary of the acts of the filter as lines of text (UTF-8), as the command line
// gives it, with the search named under the period; empty without a register.
std::string RegisterSummaryText(Program& p, const RegisterFilter& filter);
// The same of `reg` (on whichever thread owns it); `weights`: with the count of the
// acts whose weights were typed, as with a scale configured.
std::string RegisterSummaryText(ActRegister& reg, const RegisterFilter& filter, bool weights);
// The summary printed on the chosen printer (A4) by the steps of the act's print.
void PrintRegisterSummary(Program& p, const RegisterFilter& filter);
// The summary as PDF bytes (A4 pages); false when no document could be made.
bool MakeSummaryPdf(Program& p, const RegisterFilter& filter, std::string& pdf);
// The save dialog, then the summary's PDF.
void SaveSummaryPdf(Program& p, const RegisterFilter& filter);

// "Экспорт": the save dialog, then the CSV of the acts of the filter.
void ExportRegisterCsv(Program& p, const RegisterFilter& filter);

// "Импорт актов": the open dialog (several files at once), then each file that
// passes the act file checks and is not yet in the register is recorded as imported.
// Returns the report, one line per file (Windows-1251); empty when cancelled.
std::string ImportActFiles(Program& p);
