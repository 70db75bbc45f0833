#pragma once
// One run of the program's core in a folder: its files through a real ProfileStore,
// the recording Ui and a fixed clock for the window system.
#include <string>

#include "common/fixed_clock.h"
#include "act/act_image.h"
#include "common/recording_ui.h"
#include "platform/profile.h"
#include "program/program.h"
#include "shell/startup.h"

// "Подготовить для печати" on a one-row draft of the first supplier and grade, as the
// input dialog makes it.
inline bool PrepareOneRowAct(Program& p) {
    p.act.draft.supplier = p.shell.supplierList.At(0);
    p.act.draft.rowCount = 1;
    p.act.draft.rows[0] = {p.shell.gostList.At(0), 1000, 100, 1};
    return AssembleImage(p);
}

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
    // "Подготовить для печати" on a one-row draft of the first supplier and grade.
    bool Prepare() { return PrepareOneRowAct(p); }
};
