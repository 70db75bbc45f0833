#include "qt/dialog_window_qt.h"

#include <QApplication>
#include <QFontMetrics>
#include <QScreen>
#include <QWidget>
#include <algorithm>

#include "resources/dialog_template.h"

Qt::WindowFlags DialogWindowFlags(unsigned style) {
    if (style & kDlgNoCaption) return Qt::Dialog | Qt::FramelessWindowHint;
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (!(style & kDlgNoSysMenu)) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    return flags;
}

int CaptionWidth(const QString& caption, const QWidget& window) {
    QFont title = QApplication::font();
    title.setBold(true);
    const QFontMetrics fm(title);
    // A title bar holds the window's icon, up to three buttons and its borders, each
    // about a line of the title font high and wide.
    const int frame = 5 * fm.height() + 16;
    int width = fm.horizontalAdvance(caption) + frame;
    if (const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen())
        width = std::min(width, screen->availableGeometry().width());
    return width;
}
