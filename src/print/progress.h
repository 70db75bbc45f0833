#pragma once
// The print progress window (PRINTDIALOG) as the print command drives it. The window
// runs the program's event loop while the command waits for it; the command reads
// the time itself, from Program's clock.
#include <cstdint>

constexpr std::uint32_t kWaitForever = 0xFFFFFFFFu;

enum ProgressAnswer : int {
    kProgressNone = 0,        // no answer yet
    kProgressDone = 1,        // "Готово" or the confirm key
    kProgressCancelled = -1,  // "Отмена" or the cancel key
};

class ProgressWindow {
public:
    virtual ~ProgressWindow() = default;
    // Creates and shows the window and disables the main window.
    virtual void Open() = 0;
    // Handles events until the operator answers or about maxWaitMs have passed
    // (kWaitForever: no limit; 0: only what is waiting now). Returns the answer,
    // kProgressNone when the time ran out first.
    virtual int Wait(std::uint32_t maxWaitMs) = 0;
    // Destroys the window; enables, raises and focuses the main window.
    virtual void Close() = 0;
    // Answers the open window as by "Отмена" (the program is asked to end): a running
    // or the next Wait returns kProgressCancelled. Nothing when no window is open.
    virtual void Cancel() = 0;
};
