#pragma once
struct Program;
struct ActImage;

// Empties the draft (no supplier, contract released, no vehicle, no rows).
void ClearDraft(Program& p);
// The draft as `image` holds the act: supplier, vehicle and grades the entries of
// their lists (appended when missing, as typed ones are), the contract copied, the
// rows' weights as typed by hand. False when a list or the heap had no room (the
// draft then holds what could be taken).
bool DraftFromImage(Program& p, const ActImage& image);
// Runs INPUTBOX on the current draft; 0 after a new act image or "Очистить все", else 1.
int RunInputDialog(Program& p, bool firstWeighing = false);
