#pragma once
// Writes of the INI files that the operator is told about when they fail.
#include <string>

struct Program;
struct Setting;

// Tells the operator once per run that a write of the current file failed with
// `error` (0 does nothing): the system's text for it, the file's name in the caption.
void ReportWriteError(Program& p, int error);

// Tells the operator that a write of the current file failed with `error` (0 does
// nothing), every time: for a change the operator has just asked for.
void TellWriteError(Program& p, int error);

// WriteKey on the current file, telling the operator of the first failed write of
// the run. Returns 0 or the errno of the failure.
int WriteKeyChecked(Program& p, const char* key, const char* value, const char* section = nullptr);
// The same for a setting of the table (resources/settings.h), in its section.
int WriteSettingChecked(Program& p, const Setting& setting, const char* value);
