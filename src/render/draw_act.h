#pragma once
// Drawing one complete act of an act image onto a device at a vertical offset:
// title, date, the table with its header and rows, the four labelled lines and the
// two signature lines, placed by a PageLayout and drawn with a FontSet.
#include <cstdint>
#include <string_view>

#include "act/act_image.h"
#include "program/text_judge.h"
#include "render/device.h"
#include "render/geometry.h"

// What a copy shows besides the act: "ДУБЛИКАТ" beside the title of an act printed
// again from the register, and a line in small type under the copy, below its
// signature lines and outside its frame (the act's register entry and control code,
// Windows-1251; empty: none). Without marks nothing more is drawn.
struct CopyMarks {
    bool duplicate = false;
    std::string_view anchor;
};

// The caller has cleared the surface to white. A text wider than its room (a labelled
// line's value up to tableRight, a table text between its column lines) is drawn
// condensed just enough to fit; the others are drawn as they are. `recipient` is
// the Dst value the caller has read just before drawing (ReadRecipient). At most
// five rows are drawn, and no reference of the image is followed outside the image.
void DrawAct(Device& device, const ActRecord& act, std::string_view recipient, std::uint32_t offset,
             const PageLayout& layout, const FontSet& fonts, std::uint32_t centringWidth, const CopyMarks& marks = {});

// The steps of DrawAct, for the tests. `layout` is the layout in use: the copy's
// offset already added to its y values.
void DrawHeadingLine(Device& device, std::int32_t y, std::uint32_t centringWidth, std::string_view first,
                     std::string_view second);
void DrawCentred(Device& device, std::int32_t left, std::int32_t right, std::int32_t y, std::string_view text);
void DrawTableGrid(Device& device, const PageLayout& layout, std::int32_t headerOffset);
// value null: the line has no value and shows "-" alone. The value text has `room`
// pixels from valueX.
void DrawLabelledLine(Device& device, std::int32_t x, std::int32_t y, std::string_view label,
                      const std::string_view* value, std::int32_t valueX, std::int32_t room);
void DrawSignatureLine(Device& device, std::int32_t x, std::int32_t y, std::string_view word);

// Measures every text the operator gave the act (the recipient, the supplier, the
// contract and vehicle numbers, each row's grade) in the room and font the drawing
// gives it with this layout and font set, and gives the first one that could not be
// printed legibly. `recipient` is the Dst value the drawing would show.
IllegibleText FindIllegibleText(Device& device, const ActRecord& act, std::string_view recipient,
                                const PageLayout& layout, const FontSet& fonts);
