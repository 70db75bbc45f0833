#pragma once
// PrintSettings and the print job's state (owned by the printing code).
#include <cstdint>
#include <string>
#include <vector>

#include "resources/settings.h"

// printFlags bits. Only the three save bits are looked at when the settings are
// written back; DeviceReady and PrinterConfirmed are never stored.
enum PrintFlag : std::uint8_t {
    kSavePrinter = 0x01,
    kSaveUsed = 0x02,
    kSaveTime = 0x04,
    kDeviceReady = 0x10,
    kPrinterConfirmed = 0x20,
};

// The learning period and its starting timeout after a new printer choice.
constexpr std::uint16_t kLearnPrints = static_cast<std::uint16_t>(kSetUsed.start);
constexpr std::uint32_t kInitialTimeoutMs = kSetTime.start;

struct PrintSettings {
    // Entry printerIndex of PrinterList, or null when no printer is chosen.
    const char* printerName = nullptr;
    // 1-based position of printerName in PrinterList, 0 when none is chosen. Wide, so
    // that more than 255 queues cannot make it point at the wrong one.
    std::uint32_t printerIndex = 0;
    std::uint8_t printFlags = 0;
    std::uint32_t timeoutMs = 0;   // stored as Time
    std::uint16_t learnCount = 0;  // stored as Used
    char* driverName = nullptr;    // heap copy of the queue's make and model, or null
};

struct PrintState {
    PrintSettings settings;
    // The CUPS (UTF-8) name of each PrinterList entry, in the same order.
    std::vector<std::string> queueNames;
    // True while a print runs its progress window: the shell then ignores the menu,
    // the shortcuts and the close request of the main window.
    bool printing = false;
    // The last print's progress: 0 running, 1 done, -1 cancelled; elapsedMs is valid
    // when it ended with 1.
    std::int8_t progressResult = 0;
    std::uint32_t elapsedMs = 0;
};
