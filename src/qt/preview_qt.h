#pragma once
// Painting the preview bitmap into the main window's client area.
#include <QPainter>

struct Program;

// Called from the main window's paintEvent after the client area has been filled
// dark gray. clientW x clientH is the client area in the painter's logical pixels.
// The bitmap is painted in device pixels: 1:1 and centred in each direction where the
// client area is larger, squeezed to it where it is not. Returns false when no act is
// shown (nothing painted).
bool PaintPreview(Program& p, QPainter& painter, int clientW, int clientH);
