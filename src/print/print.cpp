#include "print/print.h"

#include "shell/program.h"

void LoadPrinterList(Program&) {}
void ChoosePrinter(Program&) {}
void PrintAct(Program&) {}
