/*
 * Draws text, lines and boxes through a QPainter for devices that count in whole pixels. The
 * selected font, pen, stretch, alignment and position are kept here and applied at each drawing
 * call, so the painter's own font and pen carry nothing over. Text is measured and drawn with the
 * same stretched font, so widths agree with the output. Lines go through one footprint rule, which
 * the box outline shares.
 */
#include "qt/painter_canvas_qt.h"

#include <QFontMetrics>
#include <QPen>
#include <cstring>

#include "qt/codepage_qt.h"

namespace {

// The face is compared by its text, so equal names stored at different addresses count as the same
// font.
bool SameDescription(const FontDescription& a, const FontDescription& b) {
    return std::strcmp(a.face, b.face) == 0 && a.height == b.height && a.width == b.width && a.weight == b.weight &&
           a.italic == b.italic && a.underline == b.underline && a.strikeOut == b.strikeOut &&
           a.pitchAndFamily == b.pitchAndFamily && a.charSet == b.charSet;
}

void SetCommonStyle(QFont& f) {
    f.setStyleStrategy(QFont::NoAntialias);
    f.setHintingPreference(QFont::PreferFullHinting);
    f.setKerning(false);
}

}  // namespace

// The least share of its width a space keeps in a condensed text.
constexpr qreal kKeptSpace = 0.7;

QFont MakeFont(const FontDescription& font, QPaintDevice* device) {
    QString face = QString::fromLatin1(font.face);
    // "Arial Cyr" becomes "Arial".
    if (face.endsWith(QLatin1String(" Cyr"))) face.chop(4);
    QFont f(face);
    // The high four bits choose the style hint and the low two the pitch: 0x31 gives a typewriter
    // face with fixed pitch. The hint matters only when the named face is not found.
    switch (font.pitchAndFamily & 0xF0) {
    case 0x10: f.setStyleHint(QFont::Serif); break;
    case 0x20: f.setStyleHint(QFont::SansSerif); break;
    case 0x30: f.setStyleHint(QFont::TypeWriter); break;
    default: break;
    }
    if ((font.pitchAndFamily & 0x03) == 1) f.setFixedPitch(true);
    // Zero or less means no weight was given and counts as normal, 400; the top is cut to 1000,
    // the most QFont takes.
    int weight = font.weight <= 0 ? 400 : font.weight;
    if (weight > 1000) weight = 1000;
    f.setWeight(static_cast<QFont::Weight>(weight));
    f.setItalic(font.italic != 0);
    f.setUnderline(font.underline != 0);
    f.setStrikeOut(font.strikeOut != 0);
    SetCommonStyle(f);
    if (font.height < 0) {
        f.setPixelSize(-font.height);
    } else if (font.height > 0) {
        // A positive height is the full cell: scale the em size to fit it.
        f.setPixelSize(font.height);
        // Example: height 20 is tried as a 20-pixel em and gives a cell of 23, so the em becomes
        // 400 / 23 = 17. qMax keeps tiny heights from reaching 0, which QFont does not accept.
        const int cell = QFontMetrics(f, device).height();
        if (cell > 0) f.setPixelSize(qMax(1, font.height * font.height / cell));
    } else {
        f.setPixelSize(12);
    }
    return f;
}

PainterCanvas::PainterCanvas(QPainter& painter, QPaintDevice* device) : painter_(painter), device_(device) {
    FontDescription initial;
    initial.face = "Arial";
    initial.height = -12;
    initialFont_ = MakeFont(initial, device_);
}

void PainterCanvas::Prepare() {
    painter_.setRenderHint(QPainter::Antialiasing, false);
    painter_.setRenderHint(QPainter::TextAntialiasing, false);
    painter_.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter_.setBackgroundMode(Qt::TransparentMode);
    painter_.setPen(QPen(Qt::black, 0));
}

// Only the pointer is kept, so the description must live as long as it is selected. Null selects
// the initial font. The old one is returned so that the caller can put it back.
const FontDescription* PainterCanvas::SelectFont(const FontDescription* font) {
    const FontDescription* old = font_;
    font_ = font;
    return old;
}

const QFont& PainterCanvas::CurrentFont() {
    if (!font_) return initialFont_;
    for (const auto& entry : fonts_)
        if (SameDescription(entry.first, *font_)) return entry.second;
    // The stored copy still points to the caller's face name, whose text must outlast the canvas.
    // Adding an entry can move the others, so a returned reference holds only until the next new
    // description.
    fonts_.emplace_back(*font_, MakeFont(*font_, device_));
    return fonts_.back().second;
}

std::int32_t PainterCanvas::TextHeight() { return QFontMetrics(CurrentFont(), device_).height(); }

QFont PainterCanvas::StretchedFont(std::int32_t stretch) {
    QFont font = CurrentFont();
    // The faces have no condensed forms of their own: the font engine scales the
    // glyphs of the same face horizontally.
    if (stretch != 100) {
        font.setStretch(ClampStretch(stretch));
        // A space keeps most of its width, so that the words of a condensed text
        // stay words where its text is read back (a PDF's text layer); it is
        // measured with the space as drawn.
        const qreal natural = QFontMetricsF(CurrentFont(), device_).horizontalAdvance(QLatin1Char(' '));
        const qreal condensed = QFontMetricsF(font, device_).horizontalAdvance(QLatin1Char(' '));
        // Example: a space of 10 that shrinks to 5 gets 2 added and is drawn 7 wide.
        if (condensed < kKeptSpace * natural) font.setWordSpacing(kKeptSpace * natural - condensed);
    }
    return font;
}

// Takes its own stretch, not the one set for drawing, so a caller can try a percentage before
// choosing it.
std::int32_t PainterCanvas::TextWidth(std::string_view text, std::int32_t stretch) {
    return QFontMetrics(StretchedFont(stretch), device_).horizontalAdvance(ToUnicode(text));
}

void PainterCanvas::TextOut(std::int32_t x, std::int32_t y, std::string_view text) {
    const QFont font = StretchedFont(stretch_);
    const QString s = ToUnicode(text);
    const QFontMetrics fm(font, device_);
    std::int32_t left = x;
    // Example: a text 51 wide centred on x = 100 starts at 75.
    if (align_ == TextAlign::CentreTop) left = x - fm.horizontalAdvance(s) / 2;
    painter_.setFont(font);
    painter_.setPen(QPen(Qt::black, 0));
    // drawText places the baseline, while y is the top of the text, hence the ascent.
    painter_.drawText(left, y + fm.ascent(), s);
}

PenId PainterCanvas::SelectPen(PenId pen) {
    const PenId old = pen_;
    pen_ = pen;
    return old;
}

void PainterCanvas::Line(DevicePoint from, DevicePoint to) {
    const std::int32_t width = pens_.Width(pen_);
    PixelRect r;
    bool axis = false;
    // A footprint is filled as whole pixels, its right and bottom edges excluded. A horizontal or
    // vertical line without one draws nothing; only slanted lines are left to the painter's pen.
    if (LineFootprint(from, to, width, r, &axis)) {
        painter_.fillRect(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top), Qt::black);
    } else if (!axis) {
        painter_.setPen(QPen(Qt::black, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        painter_.drawLine(from.x, from.y, to.x, to.y);
    }
}

void PainterCanvas::LineTo(std::int32_t x, std::int32_t y) {
    Line(position_, {x, y});
    position_ = {x, y};
}

void PainterCanvas::PolylineTo(const DevicePoint* points, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) LineTo(points[i].x, points[i].y);
}

// The right and bottom edges are excluded: from 10 to 20 fills columns 10 to 19, with the
// outline's right side at 19. The white fill covers what lay beneath. The outline moves position_,
// so it is put back for the caller's next LineTo.
void PainterCanvas::Rectangle(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
    if (right <= left || bottom <= top) return;
    painter_.fillRect(QRect(left, top, right - left, bottom - top), Qt::white);
    const DevicePoint kept = position_;
    position_ = {left, top};
    const DevicePoint outline[4] = {{right - 1, top}, {right - 1, bottom - 1}, {left, bottom - 1}, {left, top}};
    PolylineTo(outline, 4);
    position_ = kept;
}
