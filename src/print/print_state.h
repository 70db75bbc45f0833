#pragma once
// PrintSettings and the print job's state (owned by the printing code).
#include <cstdint>

struct PrintState {
    // Filled by the printing code: PrintSettings and the print job's state.
};
