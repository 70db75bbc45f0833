#pragma once
struct Program;
struct FileDialogRecord;

// kCmdSave.
void SaveActFile(Program& p);
// kCmdRestore; 1 when an act was restored, else 0.
int RestoreActFile(Program& p);

// The dialog set-up both commands share: the one filter, the default extension,
// the start-up folder, the common flags; the command adds its title and flag.
void FillFileDialog(Program& p, FileDialogRecord& record);
