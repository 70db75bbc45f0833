#pragma once
// A Program set up for the printing tests: a settings file in a temporary directory,
// the real CUPS spooler and PDF page, an injected clock, and a scripted operator for
// the modal dialogs and the progress window.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "act/act_image.h"
#include "common/fixed_clock.h"
#include "common/test_util.h"
#include "platform/profile.h"
#include "platform/ui.h"
#include "print/progress.h"
#include "print/spooler.h"
#include "program/program.h"

// Answers each named dialog by clicking a button (1 or 2), as scripted per name; a
// dialog without a script gets button 1. Records what was shown and the texts the
// procedures put into controls.
class ScriptedUi final : public Ui {
public:
    std::map<std::string, std::vector<int>> clicks;  // per dialog: the buttons, in turn
    std::map<std::string, int> listSelection;        // per dialog: the line selected before the click
    std::vector<std::string> shown;
    std::map<int, std::string> lastTexts;  // control id -> text of the last dialog
    std::vector<std::string> lastItems;    // list entries of the last dialog
    int lastSelection = -2;                // selection after Init in the last dialog

    int ShowDialog(TemplateName name, const DialogProc& proc) override;
    void EnableCommand(int) override {}
    void GrayCommand(int) override {}
    void CheckCommand(int, bool) override {}
    void ShowSystemError(int, std::string_view) override {}
};

// The progress window driven by the injected clock: the operator answers `answer`
// at `answerAtMs` after the window opened (kProgressNone: never); Wait advances the
// clock instead of sleeping.
class ScriptedProgress final : public ProgressWindow {
public:
    explicit ScriptedProgress(FixedClock& clock) : clock_(clock) {}
    int answer = kProgressDone;
    std::uint32_t answerAtMs = 0;
    int opened = 0, closed = 0;
    std::vector<std::uint32_t> waits;
    bool open = false;
    std::function<void()> onWait;  // called at every Wait while open

    void Open() override;
    int Wait(std::uint32_t maxWaitMs) override;
    void Close() override;
    void Cancel() override { cancelled = open; }
    bool cancelled = false;

private:
    FixedClock& clock_;
    std::uint32_t start_ = 0;
};

// Counts the queues opened through it (driver step and job each open one).
class CountingSpooler final : public Spooler {
public:
    explicit CountingSpooler(Spooler& real) : real_(real) {}
    int opens = 0;
    ListStatus ListQueues(std::vector<SpoolerQueue>& queues) override { return real_.ListQueues(queues); }
    std::unique_ptr<SpoolerPrinter> Open(const std::string& name, std::string& error) override {
        ++opens;
        return real_.Open(name, error);
    }

private:
    Spooler& real_;
};

// A fixed act image: number 17, supplier, contract, vehicle, two rows.
ActImage FixedActImage();

struct PrintFixture {
    testutil::TempDir dir;
    ProfileStore store;
    Program p;
    FixedClock clock;
    ScriptedUi ui;
    ScriptedProgress progress{clock};

    // settings: the initial content of skravel.prm (Windows-1251, CRLF as written).
    explicit PrintFixture(const std::string& settings = "");
    std::string Settings() const { return testutil::ReadFile(p.shell.settingsPath); }
};
