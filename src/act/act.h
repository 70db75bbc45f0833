#pragma once
struct Program;

// Empties the draft (no supplier, contract released, no vehicle, no rows).
void ClearDraft(Program& p);
// Runs INPUTBOX on the current draft; 0 after a new act image or "Очистить все", else 1.
int RunInputDialog(Program& p, bool firstWeighing = false);
