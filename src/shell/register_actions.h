#pragma once
// What the register window (and command 106) do, without naming the window system:
// take an act from the register, save an act or the summary as PDF, print the
// summary, export CSV, import act files. Every one tells the operator of a failure.
#include <cstdint>
#include <string>

#include "program/act_register.h"

struct Program;
struct ActImage;

// Makes act `entry` of the register the current act, as restoring its act file does:
// the shown act goes, the image is replaced whole (the draft and NextActNumber stay),
// the preview shows it and the act's commands are available. False, with nothing
// changed, when the register has no such act.
bool TakeActFromRegister(Program& p, std::int64_t entry);

// The printed sheet of the act (two copies and the cut line) as a PDF document, on a
// 300 dpi A4 page with quarter-inch margins. False when none could be made.
bool MakeActPdf(Program& p, const ActImage& image, std::string& pdf);
// Command 106 and the window's "Акт в PDF": the save dialog proposes akt<number>.pdf.
void SaveActPdf(Program& p, const ActImage& image);

// The summary of the acts of the filter as lines of text (UTF-8), as the command line
// gives it, with the search named under the period; empty without a register.
std::string RegisterSummaryText(Program& p, const RegisterFilter& filter);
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
