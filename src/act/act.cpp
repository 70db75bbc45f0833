#include "act/act.h"

#include "shell/program.h"

void ClearDraft(Program&) {}
int RunInputDialog(Program&) { return 1; }
