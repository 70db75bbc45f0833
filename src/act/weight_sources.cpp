/*
 * Turns the weight flags of an act's rows into the text kept in its register entry, and reads that
 * text back. Writer and reader share WordOf and kWeightSourcesPrefix, so a changed word changes
 * both at once, and entries already written with the old word stop parsing. The separators ", "
 * and "/" are fixed in both directions, so no word may contain them.
 */
#include "act/weight_sources.h"

#include <cstdint>

#include "program/program.h"
#include "resources/scale_texts.h"
#include "scale/source.h"

namespace {

const char* WordOf(WeightOrigin o) {
    switch (o) {
    case WeightOrigin::Scale: return kWeightFromScale;
    case WeightOrigin::None: return kWeightNone;
    case WeightOrigin::Stored: return kWeightStored;
    default: return kWeightTyped;
    }
}

// Searches by the words WordOf gives, so a new origin must be added to this list as well as to the
// switch; o is untouched on false.
bool OriginOf(std::string_view word, WeightOrigin& o) {
    for (const WeightOrigin c : {WeightOrigin::Scale, WeightOrigin::Typed, WeightOrigin::None, WeightOrigin::Stored}) {
        if (word == WordOf(c)) {
            o = c;
            return true;
        }
    }
    return false;
}

}  // namespace

std::string WeightSourcesDetail(const ActDraft& draft) {
    std::string out = kWeightSourcesPrefix;
    for (std::uint32_t r = 0; r < draft.rowCount && r < 5; ++r) {
        const ActRow& row = draft.rows[r];
        const WeightOrigin gross = (row.weightSources & kGrossFromScale) ? WeightOrigin::Scale : WeightOrigin::Typed;
        // The scale flag is tested first and wins when both tare flags are set.
        WeightOrigin tare = (row.weightSources & kTareFromScale) ? WeightOrigin::Scale
                            : (row.weightSources & kTareStored) ? WeightOrigin::Stored
                                                                : WeightOrigin::Typed;
        // Just an unflagged tare of 0 becomes None; one flagged as scale or stored keeps its word
        // even at 0.
        if (tare == WeightOrigin::Typed && row.tare == 0) tare = WeightOrigin::None;
        if (r != 0) out += ", ";
        out += std::string(WordOf(gross)) + "/" + WordOf(tare);
    }
    return out;
}

std::string PreparedDetail(const Program& p) {
    const ActDraft& draft = p.act.draft;
    bool fromScale = false;
    // Any flag counts here, a stored tare included.
    for (std::uint32_t r = 0; r < draft.rowCount && r < 5; ++r) fromScale = fromScale || draft.rows[r].weightSources;
    if (!fromScale && !ScaleConfigured(p.platform.scale)) return {};
    return WeightSourcesDetail(draft);
}

bool ParseWeightSources(std::string_view detail, std::vector<RowOrigins>& rows) {
    const std::string_view prefix = kWeightSourcesPrefix;
    if (detail.substr(0, prefix.size()) != prefix) return false;
    // Cleared once the prefix has matched, so a detail of another kind leaves rows alone. A bad
    // pair further on returns false with the pairs before it already in rows.
    rows.clear();
    std::string_view rest = detail.substr(prefix.size());
    while (!rest.empty()) {
        const std::size_t comma = rest.find(", ");
        const std::string_view pair = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 2);
        const std::size_t slash = pair.find('/');
        RowOrigins row;
        if (slash == std::string_view::npos || !OriginOf(pair.substr(0, slash), row.gross) ||
            !OriginOf(pair.substr(slash + 1), row.tare))
            return false;
        rows.push_back(row);
    }
    return true;
}

bool AllFromScale(std::string_view detail) {
    std::vector<RowOrigins> rows;
    // The prefix with no pairs parses as true with no rows, hence the separate test for empty.
    if (!ParseWeightSources(detail, rows) || rows.empty()) return false;
    for (const RowOrigins& r : rows) {
        if (r.gross != WeightOrigin::Scale || r.tare == WeightOrigin::Typed) return false;
    }
    return true;
}

std::string RowOriginText(const RowOrigins& row) {
    // Scale/None and Scale/Scale give the one word for Scale; Scale/Stored gives both words with a
    // slash.
    if (row.tare == WeightOrigin::None || row.tare == row.gross) return WordOf(row.gross);
    return std::string(WordOf(row.gross)) + "/" + WordOf(row.tare);
}
