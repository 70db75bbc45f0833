#pragma once
// One run of the program's core in a folder: its files through a real ProfileStore,
// the recording Ui and a fixed clock for the window system.
#include <string>

#include "common/fixed_clock.h"
#include "common/recording_ui.h"
#include "platform/profile.h"
#include "program/program.h"
#include "shell/startup.h"

struct CoreRun {
    ProfileStore store;
    RecordingUi ui;
    FixedClock clock;
    Program p;
    CoreRun() {
        p.ini.store = &store;
        p.platform.ui = &ui;
        p.platform.clock = &clock;
    }
    StartResult Start(const std::string& dir, bool deferLists = false) { return StartUp(p, dir, 96, 96, deferLists); }
};
