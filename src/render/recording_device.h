#pragma once
// A device that draws nothing and records every call made on it, for comparing the
// complete call sequence of a drawing with a golden one.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "render/device.h"

struct RecordedCall {
    enum class Op : std::uint8_t {
        SetTextAlign,
        SelectFont,
        TextHeight,
        TextOut,
        CreatePen,
        SelectPen,
        DeletePen,
        MoveTo,
        LineTo,
        PolylineTo,
        Rectangle,
        SetTextStretch,
    };
    Op op = Op::MoveTo;
    std::vector<DevicePoint> points;  // every position the call names, in order
    // align (0 centre-top, 1 left-top), pen width or id, stretch percent
    std::int32_t value = 0;
    std::int32_t result = 0;  // returned pen id or text height
    std::string text;         // TextOut: the bytes; SelectFont: the new font, described
    std::string previous;     // SelectFont: the replaced font, described
};

class RecordingDevice final : public Device {
public:
    // The text height reported for a font: by default the em height times 1.15,
    // rounded (close to what the act's fonts measure).
    std::function<std::int32_t(const FontDescription*)> textHeightOf;
    // The width reported for a text at full stretch: by default 55 % of the em height
    // per character, rounded (about the average of the act's fonts). At a stretch s
    // the width is that times s / 100, rounded down.
    std::function<std::int32_t(const FontDescription*, std::string_view)> textWidthOf;

    void SetTextAlign(TextAlign align) override;
    const FontDescription* SelectFont(const FontDescription* font) override;
    std::int32_t TextHeight() override;
    void TextOut(std::int32_t x, std::int32_t y, std::string_view text) override;
    void SetTextStretch(std::int32_t percent) override;
    // Measuring is not drawing: it is not recorded.
    std::int32_t TextWidth(std::string_view text, std::int32_t stretch) override;
    PenId CreatePen(std::int32_t width) override;
    PenId SelectPen(PenId pen) override;
    void DeletePen(PenId pen) override;
    void MoveTo(std::int32_t x, std::int32_t y) override;
    void LineTo(std::int32_t x, std::int32_t y) override;
    void PolylineTo(const DevicePoint* points, std::size_t count) override;
    void Rectangle(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) override;

    const std::vector<RecordedCall>& Calls() const { return calls_; }
    void Clear() { calls_.clear(); }

    // One line per call. Texts pass through `decode` (for example into UTF-8);
    // without it, bytes outside printable ASCII are written as \xHH.
    std::string ToText(const std::function<std::string(std::string_view)>& decode = {}) const;

    static std::string Describe(const FontDescription* font);

private:
    std::vector<RecordedCall> calls_;
    const FontDescription* font_ = nullptr;
    PenTable pens_;
    PenId pen_ = 0;
    std::int32_t stretch_ = 100;
};
