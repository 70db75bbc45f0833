#pragma once
// Real X input through the server (XTest, as xdotool sends it) while the program's
// event loop runs, and what the window manager says about a window.
#include <QProcess>
#include <QTest>
#include <QWidget>
#include <string>

namespace wmtest {

// The display with openbox on it, or null when the tools are missing.
extern const std::string* gDisplay;

// Runs xdotool with the arguments and keeps the event loop going until it ends.
inline void XDo(const QString& args, int limitMs = 20000) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("xdotool ") + args});
    p.waitForStarted();
    [[maybe_unused]] bool done = QTest::qWaitFor([&p] { return p.state() == QProcess::NotRunning; }, limitMs);
}

// Starts xdotool and returns at once; the process runs while the caller waits.
inline QProcess* XDoLater(const QString& args, QObject* parent) {
    auto* p = new QProcess(parent);
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("xdotool ") + args});
    p->waitForStarted();
    return p;
}

// Where the pointer goes for a widget: the middle of it, on the screen.
inline QString At(const QWidget* w) {
    const QPoint c = w->mapToGlobal(w->rect().center());
    return QStringLiteral("%1 %2").arg(c.x()).arg(c.y());
}

// A window property as xprop prints it.
inline QString Property(const QWidget* w, const char* name) {
    QProcess p;
    p.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(w->winId()), QString::fromLatin1(name)});
    p.waitForFinished(5000);
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

}  // namespace wmtest
