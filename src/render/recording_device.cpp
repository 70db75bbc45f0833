/*
 * Stands in for a real drawing surface by noting calls instead of painting, so a drawing can be
 * compared as text. Each drawing or selecting method appends a RecordedCall to calls_, and ToText
 * later prints them in order, one line per call. The selected font, pen and stretch are also kept
 * as state, because selecting returns the previous object and measuring depends on the font. Text
 * sizes come from the optional hooks or from simple integer estimates, so they do not depend on
 * installed fonts.
 */
#include "render/recording_device.h"

#include <cstdio>

namespace {

// Backslash and quote are escaped along with bytes outside printable ASCII, so the quoted result
// stays unambiguous and on one line: a line feed becomes \x0A and byte 0xC0 becomes \xC0.
std::string Escape(std::string_view bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7F && c != '\\' && c != '"') {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

}  // namespace

std::string RecordingDevice::Describe(const FontDescription* font) {
    // Null stands for the font in place before any selection, which is also what a caller passes
    // back when restoring it.
    if (!font) return "initial";
    char buf[160];
    std::snprintf(buf, sizeof buf, "\"%s\" h%d w%d pf0x%02X cs%u", font->face, font->height, font->weight,
                  font->pitchAndFamily, static_cast<unsigned>(font->charSet));
    return buf;
}

void RecordingDevice::SetTextAlign(TextAlign align) {
    RecordedCall c;
    c.op = RecordedCall::Op::SetTextAlign;
    // ToText relies on this coding: 0 is centred, 1 is left.
    c.value = align == TextAlign::CentreTop ? 0 : 1;
    calls_.push_back(std::move(c));
}

const FontDescription* RecordingDevice::SelectFont(const FontDescription* font) {
    RecordedCall c;
    c.op = RecordedCall::Op::SelectFont;
    // Both descriptions are turned into text now, so the log stays valid after the caller's font
    // objects are gone.
    c.text = Describe(font);
    c.previous = Describe(font_);
    calls_.push_back(std::move(c));
    const FontDescription* old = font_;
    // Only the pointer is kept: the description must live as long as it is selected, since
    // TextHeight and TextWidth read through it.
    font_ = font;
    return old;
}

std::int32_t RecordingDevice::TextHeight() {
    std::int32_t h = 0;
    if (textHeightOf) {
        // The hook is also called when no font is selected and then receives null; without a hook
        // that case measures 0.
        h = textHeightOf(font_);
    } else if (font_) {
        const std::int32_t em = font_->height < 0 ? -font_->height : font_->height;
        // About 1.15 times the character height, rounded: a height of -50 gives (5750 + 50) / 100
        // = 58.
        h = (em * 115 + 50) / 100;
    }
    RecordedCall c;
    c.op = RecordedCall::Op::TextHeight;
    c.result = h;
    calls_.push_back(std::move(c));
    return h;
}

void RecordingDevice::TextOut(std::int32_t x, std::int32_t y, std::string_view text) {
    RecordedCall c;
    c.op = RecordedCall::Op::TextOut;
    c.points.push_back({x, y});
    c.text.assign(text);
    calls_.push_back(std::move(c));
}

void RecordingDevice::SetTextStretch(std::int32_t percent) {
    // Clamped before it is recorded, so the log shows the stretch in effect rather than the one
    // asked for.
    stretch_ = ClampStretch(percent);
    RecordedCall c;
    c.op = RecordedCall::Op::SetTextStretch;
    c.value = stretch_;
    calls_.push_back(std::move(c));
}

// Leaves no entry in the log, unlike TextHeight, so extra width measurements do not change the
// recorded text. The width follows the stretch passed in, not the one set by SetTextStretch.
std::int32_t RecordingDevice::TextWidth(std::string_view text, std::int32_t stretch) {
    std::int64_t full = 0;
    if (textWidthOf) {
        full = textWidthOf(font_, text);
    } else if (font_) {
        const std::int64_t em = font_->height < 0 ? -font_->height : font_->height;
        // Estimates 0.55 of the character height per byte: ten bytes at height 50 give 275 pixels
        // at full width. The 64-bit product keeps long texts from overflowing.
        full = (em * 55 * static_cast<std::int64_t>(text.size()) + 50) / 100;
    }
    return static_cast<std::int32_t>(full * ClampStretch(stretch) / 100);
}

PenId RecordingDevice::CreatePen(std::int32_t width) {
    RecordedCall c;
    c.op = RecordedCall::Op::CreatePen;
    c.value = width;
    // The pen number comes from pens_ and is logged as the result, which lets later SelectPen and
    // DeletePen lines be matched to this one.
    const PenId pen = pens_.Create(width);
    c.result = pen;
    calls_.push_back(std::move(c));
    return pen;
}

PenId RecordingDevice::SelectPen(PenId pen) {
    RecordedCall c;
    c.op = RecordedCall::Op::SelectPen;
    c.value = pen;
    // Must be read before pen_ is replaced below, or the log would name the new pen as the old
    // one.
    c.result = pen_;
    calls_.push_back(std::move(c));
    const PenId old = pen_;
    pen_ = pen;
    return old;
}

void RecordingDevice::DeletePen(PenId pen) {
    RecordedCall c;
    c.op = RecordedCall::Op::DeletePen;
    c.value = pen;
    calls_.push_back(std::move(c));
    pens_.Delete(pen);
}

void RecordingDevice::MoveTo(std::int32_t x, std::int32_t y) {
    RecordedCall c;
    c.op = RecordedCall::Op::MoveTo;
    c.points.push_back({x, y});
    calls_.push_back(std::move(c));
}

void RecordingDevice::LineTo(std::int32_t x, std::int32_t y) {
    RecordedCall c;
    c.op = RecordedCall::Op::LineTo;
    c.points.push_back({x, y});
    calls_.push_back(std::move(c));
}

void RecordingDevice::PolylineTo(const DevicePoint* points, std::size_t count) {
    RecordedCall c;
    c.op = RecordedCall::Op::PolylineTo;
    // The points are copied, so the caller may reuse its array at once.
    c.points.assign(points, points + count);
    calls_.push_back(std::move(c));
}

void RecordingDevice::Rectangle(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
    RecordedCall c;
    c.op = RecordedCall::Op::Rectangle;
    // Stored as two corners, left-top then right-bottom, the order in which ToText prints them.
    c.points.push_back({left, top});
    c.points.push_back({right, bottom});
    calls_.push_back(std::move(c));
}

std::string RecordingDevice::ToText(const std::function<std::string(std::string_view)>& decode) const {
    // Built by appending only (GCC 12 warns falsely on literal + temporary string).
    std::string out;
    const auto num = [&out](std::int32_t v) { out.append(std::to_string(v)); };
    const auto point = [&out](const DevicePoint& pt) {
        out.append(std::to_string(pt.x)).append(",").append(std::to_string(pt.y));
    };
    for (const RecordedCall& c : calls_) {
        switch (c.op) {
        case RecordedCall::Op::SetTextAlign:
            out.append(c.value == 0 ? "SetTextAlign centre|top" : "SetTextAlign left|top");
            break;
        case RecordedCall::Op::SelectFont:
            out.append("SelectFont ").append(c.text).append(" (was ").append(c.previous).append(")");
            break;
        case RecordedCall::Op::TextHeight:
            out.append("TextHeight -> ");
            num(c.result);
            break;
        case RecordedCall::Op::TextOut:
            out.append("TextOut ");
            point(c.points[0]);
            // A decoder's result goes in as it is, without escaping; only the raw bytes used when
            // there is no decoder pass through Escape.
            out.append(" \"").append(decode ? decode(c.text) : Escape(c.text)).append("\"");
            break;
        case RecordedCall::Op::CreatePen:
            out.append("CreatePen width ");
            num(c.value);
            out.append(" -> pen");
            num(c.result);
            break;
        case RecordedCall::Op::SelectPen:
            out.append("SelectPen pen");
            num(c.value);
            out.append(" (was pen");
            num(c.result);
            out.append(")");
            break;
        case RecordedCall::Op::DeletePen:
            out.append("DeletePen pen");
            num(c.value);
            break;
        case RecordedCall::Op::MoveTo:
            out.append("MoveTo ");
            point(c.points[0]);
            break;
        case RecordedCall::Op::LineTo:
            out.append("LineTo ");
            point(c.points[0]);
            break;
        case RecordedCall::Op::PolylineTo:
            out.append("PolylineTo");
            for (const DevicePoint& pt : c.points) {
                out.append(" ");
                point(pt);
            }
            break;
        case RecordedCall::Op::SetTextStretch:
            out.append("SetTextStretch ");
            num(c.value);
            out.append("%");
            break;
        case RecordedCall::Op::Rectangle:
            out.append("Rectangle ");
            point(c.points[0]);
            out.append(" ");
            point(c.points[1]);
            break;
        }
        out.append("\n");
    }
    return out;
}
