// The main of the test programs that need one QApplication for the whole run (on
// the offscreen platform, which ctest sets). Qt gets a runtime folder and a
// configuration folder of the run's own: no warning about a missing runtime folder,
// and the file dialog's settings (recent folders, view mode) neither read from nor
// left in the user's.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QApplication>

#include <cstdlib>
#include <string>

#include "common/test_util.h"

int main(int argc, char** argv) {
    testutil::TempDir dir;
    const std::string runtime = dir.file("runtime"), config = dir.file("config");
    ::mkdir(runtime.c_str(), 0700);
    ::mkdir(config.c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
