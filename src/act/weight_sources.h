#pragma once
// Where the weights of a prepared act came from, as its register entry's detail
// (UTF-8): "источник веса: весы/весы, вручную/нет", one gross/tare pair per row
// ("нет": no tare). An act without such a detail had its weights typed by hand.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct ActDraft;
struct Program;

enum class WeightOrigin : std::uint8_t { Scale, Typed, None, Stored };

struct RowOrigins {
    WeightOrigin gross = WeightOrigin::Typed, tare = WeightOrigin::Typed;
};

// The detail of the draft's rows.
std::string WeightSourcesDetail(const ActDraft& draft);
// The detail of a prepared act: empty (all typed, as before) unless a scale is
// configured or a weight came from it.
std::string PreparedDetail(const Program& p);
// The rows of a detail; false for a detail of another kind.
bool ParseWeightSources(std::string_view detail, std::vector<RowOrigins>& rows);
// True when no weight of an act with this detail was typed by hand: each came from
// the scale (a tare may be none, or the vehicle's stored tare).
bool AllFromScale(std::string_view detail);
// The CSV's "Источник веса" of a row: "весы", "вручную", or gross/tare when they differ.
std::string RowOriginText(const RowOrigins& row);
