// Test main of the dialogs under a real window manager: a private X server with
// openbox is started before the QApplication, which then runs on it (xcb).
#include <gtest/gtest.h>
#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "common/x_display.h"
#include "wm_session.h"

namespace wmtest {
const std::string* gDisplay = nullptr;
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    std::unique_ptr<testutil::XDisplay> x;
    if (testutil::Have("Xvfb") && testutil::Have("openbox") && testutil::Have("xdotool") && testutil::Have("xprop")) {
        x = std::make_unique<testutil::XDisplay>();
        if (!x->Display().empty() && x->StartWindowManager()) wmtest::gDisplay = &x->Display();
    }
    if (!wmtest::gDisplay) {
        // Every test skips itself; a QApplication still has to exist.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    } else {
        qputenv("QT_QPA_PLATFORM", "xcb");
        qputenv("DISPLAY", QByteArray::fromStdString(*wmtest::gDisplay));
        qunsetenv("SESSION_MANAGER");
    }
    int code = 0;
    {
        QApplication app(argc, argv);
        code = RUN_ALL_TESTS();
    }
    return code;
}
