#pragma once
// The program's real platform services on Qt and CUPS, put into a Program.
#include "platform/clock.h"
#include "qt/file_chooser_qt.h"
#include "qt/print_page_qt.h"
#include "qt/progress_qt.h"
#include "qt/raster_device_qt.h"
#include "qt/spooler_cups.h"
#include "qt/text_judge_qt.h"
#include "qt/ui_qt.h"

struct Program;

struct QtServices {
    explicit QtServices(QtUi& ui) : progress(ui) {}
    QtServices(const QtServices&) = delete;
    QtServices& operator=(const QtServices&) = delete;

    // Points p.platform at these services and at ui.
    void AttachTo(Program& p, QtUi& ui);

    SystemClock clock;
    RasterFactoryQt raster;
    CupsSpooler spooler;
    ProgressQt progress;
    PrintPageMakerQt pageMaker;
    QtFileChooser fileChooser;
    TextJudgeQt textJudge;
};
