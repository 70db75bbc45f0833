// Test main: the raster and printer devices need a QApplication (offscreen platform).
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>
#include <QApplication>

#include <string>

int main(int argc, char** argv) {
    // A private runtime directory keeps Qt from warning about a missing one.
    std::string runtime = "/tmp/skravel-render-XXXXXX";
    if (!getenv("XDG_RUNTIME_DIR") && mkdtemp(runtime.data())) setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    if (runtime.find("XXXXXX") == std::string::npos) rmdir(runtime.c_str());
    return result;
}
