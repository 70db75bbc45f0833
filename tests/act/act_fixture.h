#pragma once
// A fresh program for the act tests: a temporary start directory with its settings
// file, a fixed clock and a Ui that answers the dialogs from a script.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/fixed_clock.h"
#include "common/recording_ui.h"
#include "common/test_util.h"
#include "platform/profile.h"
#include "platform/ui.h"
#include "program/program.h"

// The program state of one test, in its own directory.
struct ActProgram {
    testutil::TempDir dir;
    ProfileStore store;
    FixedClock clock;
    std::unique_ptr<Program> p = std::make_unique<Program>();

    explicit ActProgram(Ui* ui) {
        p->shell.startDir = dir.path();
        p->shell.settingsPath = dir.file("skravel.prm");
        p->shell.listsPath = dir.file("skravel.l");
        p->ini.store = &store;
        p->ini.currentFile = p->shell.settingsPath;
        p->platform.ui = ui;
        p->platform.clock = &clock;
        clock.now = {2006, 3, 3, 9, 5};
    }

    // Adds a text to one of the program's lists and returns the stored entry.
    const char* Add(StringList& list, const std::string& text);
    std::string Settings() const { return testutil::ReadFile(p->shell.settingsPath); }
};
