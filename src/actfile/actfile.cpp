#include "actfile/actfile.h"

#include "shell/program.h"

void SaveActFile(Program&) {}
int RestoreActFile(Program&) { return 0; }
