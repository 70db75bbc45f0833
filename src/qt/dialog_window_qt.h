#pragma once
// The window a dialog gets from the window system.
#include <QString>
#include <Qt>

class QWidget;

// Window flags of a template dialog of that style (resources/dialog_template.h): a
// dialog's window, without minimize and maximize buttons; a close button only with a
// system menu; no caption bar at all for a pop-up without one.
Qt::WindowFlags DialogWindowFlags(unsigned style);

// Width a window needs for its caption in the window system's title bar: the caption
// in the bold desktop font, with room for the frame's icon and buttons; at most the
// screen's width.
int CaptionWidth(const QString& caption, const QWidget& window);
