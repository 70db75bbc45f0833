#pragma once
struct Program;

// Command 102.
void SaveActFile(Program& p);
// Command 101; 1 when an act was restored, else 0.
int RestoreActFile(Program& p);
