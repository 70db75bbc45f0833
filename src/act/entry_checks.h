#pragma once
// The rules of the row editor's number fields and of a complete table row. A check
// reads its field of the input dialog, corrects a value that breaks a limit (after a
// notice), writes the corrected value back and stores it in CurrentRow; storing a
// different value sets rowChanged.
#include <cstdint>

#include "resources/ids.h"

struct Program;
struct CurrentRow;
class DialogHost;

constexpr std::uint32_t kMaxGross = 15500;        // kg
constexpr std::uint32_t kMinTare = 10;            // kg, lowest tare other than 0
constexpr std::uint32_t kMaxTareNoGross = 15499;  // kg, while no gross weight is held
constexpr std::uint32_t kMaxContamination = 80;   // %

void CheckGross(Program& p, DialogHost& dialog);
void CheckTare(Program& p, DialogHost& dialog);
void CheckContamination(Program& p, DialogHost& dialog);
// The three checks in the order gross, tare, contamination.
void CheckAll(Program& p, DialogHost& dialog);

// A grade, a gross weight other than 0 and a contamination other than 0.
bool RowIsComplete(const CurrentRow& row);
