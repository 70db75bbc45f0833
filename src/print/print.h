#pragma once
struct Program;

// Start-up: the printer list and the stored choice from section Print.
void LoadPrinterList(Program& p);
// Command 103.
void ChoosePrinter(Program& p);
// Command 104.
void PrintAct(Program& p);
