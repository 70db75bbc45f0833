/*
 * Draws one act on a Device at a vertical offset, and finds the first text that would have to be
 * condensed too far to read. DrawAct shifts its own copy of the layout, then draws title, date,
 * table, labelled lines, signatures and an optional small line. The helpers use whatever font and
 * alignment are selected at the call, so headings and table cells need CentreTop, while labelled
 * lines and signatures need LeftTop. FindIllegibleText puts the same values through the same
 * fitting as the drawing.
 */
#include "render/draw_act.h"

#include <string>

#include "act/act_image.h"
#include "render/text_fit.h"
#include "resources/act_texts.h"

namespace {

// floor(a / 2) for the sums of the drawing, which may be negative on a printer
// layout shifted left of the printable area.
std::int32_t Half(std::int64_t a) { return static_cast<std::int32_t>(a >= 0 ? a / 2 : -((-a + 1) / 2)); }

void DrawRow(Device& device, std::int32_t y, const ActRecordRow& row, const PageLayout& l) {
    DrawCentred(device, l.tableLeft, l.gradeRight, y, row.grade.text);
    DrawCentred(device, l.gradeRight, l.grossRight, y, std::to_string(row.gross));
    DrawCentred(device, l.grossRight, l.tareRight, y, std::to_string(row.tare));
    DrawCentred(device, l.tareRight, l.contamRight, y, std::to_string(row.contamination));
    DrawCentred(device, l.contamRight, l.tableRight, y, std::to_string(row.net));
}

}  // namespace

// Both parts are joined before drawing because the device centres one string at a time. The centre
// is half of centringWidth, independent of the table's edges.
void DrawHeadingLine(Device& device, std::int32_t y, std::uint32_t centringWidth, std::string_view first,
                     std::string_view second) {
    std::string joined;
    joined.reserve(first.size() + second.size());
    joined.append(first).append(second);
    device.TextOut(static_cast<std::int32_t>(centringWidth / 2), y, joined);
}

// The reference point is the middle of the two edges, rounded up: edges 10 and 21 give (10 + 21 +
// 1) / 2 = 16. Widening `left` first makes the whole sum 64-bit, so large coordinates don't
// overflow.
void DrawCentred(Device& device, std::int32_t left, std::int32_t right, std::int32_t y, std::string_view text) {
    TextOutStretched(device, Half(static_cast<std::int64_t>(left) + right + 1), y, text,
                     FitStretch(device, text, CellRoom(left, right)));
}

void DrawTableGrid(Device& device, const PageLayout& l, std::int32_t a) {
    const PenId wide = device.CreatePen(2);
    const PenId kept = device.SelectPen(wide);
    device.MoveTo(l.gradeRight, l.headerMiddle);
    device.LineTo(l.tareRight, l.headerMiddle);
    // The line between gross and tare starts at the header's middle, since the weight heading
    // above spans both columns. The other column lines run the full height of the table.
    device.MoveTo(l.grossRight, l.headerMiddle);
    device.LineTo(l.grossRight, l.tableBottom);
    for (std::int32_t x : {l.gradeRight, l.tareRight, l.contamRight}) {
        device.MoveTo(x, l.tableTop);
        device.LineTo(x, l.tableBottom);
    }
    device.MoveTo(l.tableLeft, l.tableTop);
    // The last point repeats the start set by MoveTo, which closes the frame.
    const DevicePoint frame[4] = {{l.tableRight, l.tableTop},
                                  {l.tableRight, l.tableBottom},
                                  {l.tableLeft, l.tableBottom},
                                  {l.tableLeft, l.tableTop}};
    device.PolylineTo(frame, 4);
    device.MoveTo(l.tableLeft, l.headerBottom);
    device.LineTo(l.tableRight, l.headerBottom);

    const PenId thin = device.CreatePen(0);
    // The thin pen is selected before the wide one is deleted, and the kept pen before the thin
    // one, so no pen is deleted while the device is using it.
    device.SelectPen(thin);
    device.DeletePen(wide);
    // The row lines are drawn whatever number of rows the act has. With headerBottom 100 and
    // rowHeight 20 they lie at y 120, 140, 160 and 180.
    for (std::int32_t k = 1; k <= 4; ++k) {
        const std::int32_t y = l.headerBottom + k * l.rowHeight;
        device.MoveTo(l.tableLeft, y);
        device.LineTo(l.tableRight, y);
    }
    device.SelectPen(kept);
    device.DeletePen(thin);

    DrawCentred(device, l.tableLeft, l.gradeRight, l.tableTop + a, kHeaderGradeName);
    DrawCentred(device, l.tableLeft, l.gradeRight, l.headerMiddle, kHeaderGradeGost);
    DrawCentred(device, l.gradeRight, l.tareRight, l.tableTop + a, kHeaderWeight);
    DrawCentred(device, l.gradeRight, l.grossRight, l.headerMiddle + a, kHeaderGross);
    DrawCentred(device, l.grossRight, l.tareRight, l.headerMiddle + a, kHeaderTare);
    DrawCentred(device, l.tareRight, l.contamRight, l.tableTop + a, kHeaderPercent);
    DrawCentred(device, l.tareRight, l.contamRight, l.headerMiddle, kHeaderContamination);
    DrawCentred(device, l.contamRight, l.tableRight, Half(static_cast<std::int64_t>(l.tableTop) + l.headerMiddle),
                kHeaderWeight);
}

namespace {

// A null value gives the no-value text; a present but empty one gives the dash prefix alone.
std::string ValueText(const std::string_view* value) {
    std::string joined;
    if (value) {
        joined.reserve(4 + value->size());
        joined.append(kValueDash).append(*value);
    } else {
        joined = kNoValueDash;
    }
    return joined;
}

}  // namespace

// Only the value is condensed to fit `room`; the label is drawn without fitting.
void DrawLabelledLine(Device& device, std::int32_t x, std::int32_t y, std::string_view label,
                      const std::string_view* value, std::int32_t valueX, std::int32_t room) {
    device.TextOut(x, y, label);
    const std::string joined = ValueText(value);
    TextOutStretched(device, valueX, y, joined, FitStretch(device, joined, room));
}

void DrawSignatureLine(Device& device, std::int32_t x, std::int32_t y, std::string_view word) {
    std::string joined(word);
    joined.append(kSignatureRule);
    device.TextOut(x, y, joined);
}

void DrawAct(Device& device, const ActRecord& act, std::string_view recipient, std::uint32_t offset,
             const PageLayout& layout, const FontSet& fonts, std::uint32_t centringWidth, const CopyMarks& marks) {
    // The layout in use: the copy's offset added to the eleven y values.
    PageLayout l = layout;
    for (int i = kLayoutXValues; i < kLayoutXValues + kLayoutYValues; ++i)
        LayoutValue(l, i) += static_cast<std::int32_t>(offset);

    device.SetTextAlign(TextAlign::CentreTop);
    const FontDescription* keptFont = device.SelectFont(&fonts.fonts[kTitleFont]);
    DrawHeadingLine(device, l.titleTop, centringWidth, kActTitle, std::to_string(act.number));
    if (marks.duplicate) {
        // To the right of the centred title, a space's width after it.
        std::string title = kActTitle;
        title += std::to_string(act.number);
        // Half the title's width is rounded up so that the mark clears an odd-width title:
        // centringWidth 600 and title width 101 give 300 + 51 = 351. The measured string must
        // equal the one drawn above, and the title font must still be selected.
        const std::int32_t right = static_cast<std::int32_t>(centringWidth / 2) + (device.TextWidth(title, 100) + 1) / 2;
        device.SetTextAlign(TextAlign::LeftTop);
        device.TextOut(right + device.TextWidth(" ", 100), l.titleTop, kActDuplicate);
        device.SetTextAlign(TextAlign::CentreTop);
    }

    device.SelectFont(&fonts.fonts[kDateFont]);
    DrawHeadingLine(device, l.dateTop, centringWidth, kActDatePrefix, act.date.text);

    device.SelectFont(&fonts.fonts[kTableFont]);
    // The height belongs to the selected font, so it is read only after the table font is in
    // place.
    const std::int32_t h = device.TextHeight();
    // Centres a text line in the lower half of the header: a height of 40 and a font of 17 give
    // (40 - 17 + 1) / 2 = 12. A font taller than the space gives a negative offset, and the text
    // starts above the line. DrawTableGrid uses the same offset in the upper half.
    const std::int32_t headerOffset = Half(static_cast<std::int64_t>(l.headerBottom) - l.headerMiddle - h + 1);
    DrawTableGrid(device, l, headerOffset);

    const std::int32_t rowOffset = Half(static_cast<std::int64_t>(l.rowHeight) - h + 1);
    std::int32_t y = l.headerBottom + rowOffset;
    // An act with fewer rows than the maximum leaves the first table row blank; a full one needs
    // that row and starts right under the header.
    if (act.rowCount != kImageMaxRows) y += l.rowHeight;
    for (std::uint32_t r = 0; r < act.rowCount; ++r) {
        DrawRow(device, y, act.rows[r], l);
        y += l.rowHeight;
    }

    device.SetTextAlign(TextAlign::LeftTop);
    device.SelectFont(&fonts.fonts[kLabelFont]);

    DrawLabelledLine(device, l.tableLeft, l.recipientTop, kLabelRecipient, &recipient, l.valueLeft, ValueRoom(l));
    // Takes the field by reference because the returned pointer leads into the act itself; a
    // by-value parameter would leave it dangling.
    const auto value = [](const ActText& t) { return t.present ? &t.text : nullptr; };
    DrawLabelledLine(device, l.tableLeft, l.supplierTop, kLabelSupplier, value(act.supplier), l.valueLeft,
                     ValueRoom(l));
    DrawLabelledLine(device, l.tableLeft, l.contractTop, kLabelContract, value(act.contract), l.valueLeft,
                     ValueRoom(l));
    DrawLabelledLine(device, l.tableLeft, l.vehicleTop, kLabelVehicle, value(act.vehicle), l.valueLeft, ValueRoom(l));

    device.SelectFont(&fonts.fonts[kSignFont]);
    DrawSignatureLine(device, l.tableLeft, l.signTop, kSignReceived);
    DrawSignatureLine(device, l.handedLeft, l.signTop, kSignHanded);

    // Small type (7 points where the signatures have 9), a row's height below them;
    // selected until the kept font comes back.
    FontDescription small = fonts.fonts[kSignFont];
    if (!marks.anchor.empty()) {
        // Multiplying before dividing keeps the integer result useful: 12 * 7 / 9 is 9, while 7 /
        // 9 alone would be 0. The copy is declared outside this block because the device needs the
        // description alive while it is selected.
        small.height = small.height * 7 / 9;
        device.SelectFont(&small);
        device.TextOut(l.tableLeft, l.signTop + l.rowHeight, marks.anchor);
    }
    device.SelectFont(keptFont);
}

// Labelled values are checked first, then the grades, and the search stops at the first that needs
// a stretch below kLegibleStretch. A null label in the result means that all of them fit. Fonts,
// rooms and joined texts must stay in step with DrawAct, or the answer no longer matches what is
// drawn.
IllegibleText FindIllegibleText(Device& device, const ActRecord& act, std::string_view recipient, const PageLayout& l,
                                const FontSet& fonts) {
    IllegibleText found;
    const FontDescription* keptFont = device.SelectFont(&fonts.fonts[kLabelFont]);
    const auto tooLong = [&device](std::string_view text, std::int32_t room) {
        return FitStretch(device, text, room) < kLegibleStretch;
    };

    struct Line {
        const char* label;
        bool present;
        std::string_view value;
    };
    // The recipient counts as present even when empty, as in DrawAct; the other three may be
    // absent and are then measured as the no-value text.
    const Line lines[4] = {{kLabelRecipient, true, recipient},
                           {kLabelSupplier, act.supplier.present, act.supplier.text},
                           {kLabelContract, act.contract.present, act.contract.text},
                           {kLabelVehicle, act.vehicle.present, act.vehicle.text}};
    for (const Line& line : lines) {
        if (tooLong(ValueText(line.present ? &line.value : nullptr), ValueRoom(l))) {
            found.label = line.label;
            break;
        }
    }

    if (!found.label) {
        // Grades are drawn in the table font, so they are measured in it too. The reported row
        // counts from 1.
        device.SelectFont(&fonts.fonts[kTableFont]);
        for (std::uint32_t r = 0; r < act.rowCount; ++r) {
            if (tooLong(act.rows[r].grade.text, CellRoom(l.tableLeft, l.gradeRight))) {
                found.label = kHeaderGradeName;
                found.row = r + 1;
                break;
            }
        }
    }
    // Both loops leave by break, not by return, so the caller's font is put back on every path.
    device.SelectFont(keptFont);
    return found;
}
