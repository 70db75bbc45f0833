/*
 * Gives a Program plain pointers to the services held here and to ui, so both must outlive the
 * Program's use of them.
 */
#include "qt/services_qt.h"

#include "program/program.h"
#include "qt/register_worker_qt.h"

void QtServices::AttachTo(Program& p, QtUi& ui) {
    p.platform.ui = &ui;
    p.platform.clock = &clock;
    p.platform.raster = &raster;
    p.platform.spooler = &spooler;
    p.platform.progress = &progress;
    p.platform.pageMaker = &pageMaker;
    p.platform.fileChooser = &fileChooser;
    p.platform.textJudge = &textJudge;
    p.platform.callAway = CallAwayFromWindow;
}
