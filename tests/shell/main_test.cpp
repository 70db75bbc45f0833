// GUI tests need one QApplication for the whole run.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <cstdlib>

int main(int argc, char** argv) {
    const QString runtime = QDir::tempPath() + QStringLiteral("/skravel-test-runtime");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Set before QApplication is constructed, because Qt may look up the runtime directory from
    // then on; owner-only permissions on it keep Qt from warning about its mode.
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
