#pragma once
// Drawing one complete act of an act image onto a device at a vertical offset:
// title, date, the table with its header and rows, the four labelled lines and the
// two signature lines, placed by a PageLayout and drawn with a FontSet.
#include <cstdint>
#include <string_view>

#include "program/act_state.h"
#include "render/device.h"
#include "render/geometry.h"

struct IniAccess;

// The caller has cleared the surface to white. The recipient name is read anew from
// key Dst of section Common of the current settings file. At most five rows are
// drawn, and no reference of the image is followed outside the image.
void DrawAct(Device& device, IniAccess& ini, const ActImage& image, std::uint32_t offset,
             const PageLayout& layout, const FontSet& fonts, std::uint32_t centringWidth);

// The steps of DrawAct, for the tests. `layout` is the layout in use: the copy's
// offset already added to its y values.
void DrawHeadingLine(Device& device, std::int32_t y, std::uint32_t centringWidth,
                     std::string_view first, std::string_view second);
void DrawCentred(Device& device, std::int32_t left, std::int32_t right, std::int32_t y,
                 std::string_view text);
void DrawTableGrid(Device& device, const PageLayout& layout, std::int32_t headerOffset);
// value null: the line has no value and shows "-" alone.
void DrawLabelledLine(Device& device, std::int32_t x, std::int32_t y, std::string_view label,
                      const std::string_view* value, std::int32_t valueX);
void DrawSignatureLine(Device& device, std::int32_t x, std::int32_t y, std::string_view word);
