/*
 * Prepares the locale and Qt's message output before the windows exist, and reports one start-up
 * failure once they can. EnsureUtf8CharacterType changes environment variables and then loads the
 * locale again from them. DisplayMessages relies on the order of Qt's messages: the failed
 * connection sets gNoConnection, which silences the plugin advice and turns the fatal message into
 * a short text and an exit.
 */
#include "qt/session_qt.h"

#include <langinfo.h>
#include <unistd.h>

#include <QByteArray>
#include <QMessageBox>
#include <QString>
#include <QtGlobal>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "resources/window_texts.h"

void EnsureUtf8CharacterType() {
    const bool set = std::setlocale(LC_CTYPE, "") != nullptr;
    const char* codeset = nl_langinfo(CODESET);
    if (set && codeset && std::strcmp(codeset, "UTF-8") == 0) return;
    // LC_ALL overrides LC_CTYPE, so it has to go: LC_ALL=ru_RU.KOI8-R becomes LANG=ru_RU.KOI8-R
    // beside LC_CTYPE=C.UTF-8.
    if (const char* all = std::getenv("LC_ALL"); all && *all) {
        ::setenv("LANG", all, 1);
        ::unsetenv("LC_ALL");
    }
    ::setenv("LC_CTYPE", "C.UTF-8", 1);
    std::setlocale(LC_CTYPE, "");
}

namespace {

QtMessageHandler gQtHandler = nullptr;
bool gNoConnection = false;

void DisplayMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    const bool xcb = context.category && std::strcmp(context.category, "qt.qpa.xcb") == 0;
    if (xcb && text.contains(QStringLiteral("could not connect to display"))) {
        gNoConnection = true;
        return;  // said below, in Russian
    }
    if (gNoConnection && context.category && std::strcmp(context.category, "qt.qpa.plugin") == 0) return;
    if (type == QtFatalMsg && gNoConnection) {
        const QByteArray display = qgetenv("DISPLAY");
        if (display.isEmpty()) {
            std::fprintf(stderr, "%s\n", kNoDisplayText);
        } else {
            std::fprintf(stderr, kDisplayUnreachable, display.constData());
            std::fputc('\n', stderr);
        }
        // _exit does no stdio clean-up, so anything still buffered would be lost without this.
        std::fflush(stderr);
        ::_exit(1);
    }
    if (gQtHandler) gQtHandler(type, context, text);
    else std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
}

}  // namespace

// Must run before the QApplication is made, whose start brings these messages; the earlier handler
// is kept for everything else.
void InstallDisplayMessages() { gQtHandler = qInstallMessageHandler(DisplayMessages); }

void ShowDataFolderError(const char* folder) {
    const QString text = QString::fromUtf8(kDataFolderErrorText) + QStringLiteral("\n") + QString::fromLocal8Bit(folder);
    std::fprintf(stderr, "skravel: %s\n", text.toUtf8().constData());
    QMessageBox box(QMessageBox::Critical, QString::fromUtf8(kMainWindowTitle), text, QMessageBox::Ok);
    box.exec();
}
