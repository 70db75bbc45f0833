// A failed write reaches the operator as the system's message box through QtUi.
#include <gtest/gtest.h>
#include <QDialog>
#include <QMessageBox>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "common/test_util.h"
#include "platform/profile.h"
#include "program/program.h"
#include "qt/codepage_qt.h"
#include "qt/ui_qt.h"
#include "recording_ui.h"
#include "shell/startup.h"
#include "storage/string_list.h"

namespace {

using testutil::ReadFile;
using testutil::TempDir;
using testutil::WriteFile;

TEST(MessageBox, FailedSaveAtExitIsShownOnceAndLosesNothing) {
    TempDir dir;
    WriteFile(dir.file("skravel.prm"), "[Common]\r\nGCnt=0\r\nExec=0\r\nNmb=3\r\nMode=0\r\n");
    // pCount=1 matches the single entry, so the load finds nothing to repair and the supplier
    // appended below is the only list change.
    WriteFile(dir.file("skravel.l"), "[Common]\r\npCount=1\r\n[Postav]\r\n1=Old supplier\r\n");
    QtUi ui;
    std::vector<QString> shown;
    ui.onDialogShown = [&](QDialog& dialog, std::string_view name) {
        if (name == "MessageBox") {
            auto* box = qobject_cast<QMessageBox*>(&dialog);
            ASSERT_NE(box, nullptr);
            // Title and text go into one string, so the checks below hold whichever of the two
            // carries the words.
            shown.push_back(box->windowTitle() + QLatin1Char('|') + box->text());
        }
        // Closes every dialog, message box or not, since no operator is there to answer it.
        dialog.accept();
    };
    ProfileStore store;
    FixedClock clock{{2024, 3, 5, 9, 7}, 10};  // the tick counter moves 10 ms a reading
    Program p;
    p.ini.store = &store;
    p.platform.ui = &ui;
    p.platform.clock = &clock;
    ASSERT_EQ(StartUp(p, dir.path(), 96, 96), StartResult::Run);
    Append(p.heap, p.shell.supplierList, "New supplier");
    // Append changes only the list in memory; this bit marks it as having an entry to save at
    // exit.
    p.shell.stateFlags |= kSuppliersAdded;
    // Taken after the start, which has already set Exec=1, so the text written above would no
    // longer match.
    const std::string settings = ReadFile(dir.file("skravel.prm"));
    const std::string lists = ReadFile(dir.file("skravel.l"));

    // Set only now so the start's own writes succeed; 0 lets a stage proceed.
    store.SetFaultHook(
        [](ProfileStore::WriteStage stage) { return stage == ProfileStore::WriteStage::kWrite ? ENOSPC : 0; });
    ShutDown(p);

    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].contains(QStringLiteral("На диске нет места"))) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains(QStringLiteral("skravel.l"))) << shown[0].toStdString();
    // The running marker therefore stays at Exec=1 too.
    EXPECT_EQ(ReadFile(dir.file("skravel.prm")), settings);
    EXPECT_EQ(ReadFile(dir.file("skravel.l")), lists);
}

}  // namespace
