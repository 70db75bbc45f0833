// Test main for the file dialog tests: a QApplication on the offscreen platform.
// Qt's file dialog keeps its own settings (recent folders, view mode) in the
// user's configuration folder; the tests give it a temporary one.
#include <gtest/gtest.h>
#include <QApplication>

#include <cstdlib>

#include "common/test_util.h"

int main(int argc, char** argv) {
    testutil::TempDir config;
    setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
