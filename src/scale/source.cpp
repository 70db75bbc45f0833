/*
 * Keeps the watchers of a scale and turns its current reading into text for the operator. An
 * implementation supplies the reading, link state and clock, and calls NotifyWatchers when
 * something changes. JudgeNow combines the three into the verdict that ReadingLine puts into
 * words.
 */
#include "scale/source.h"

#include <vector>

#include "resources/scale_texts.h"

int ScaleSource::Watch(std::function<void()> fn) {
    const int id = nextWatcher_++;
    watchers_[id] = std::move(fn);
    return id;
}

void ScaleSource::Unwatch(int id) { watchers_.erase(id); }

// Runs from a copied id list, because erasing during a walk over the map could invalidate the
// iterator. Each id is looked up again, so a watcher removed meanwhile is skipped and one added
// meanwhile waits for the next round.
void ScaleSource::NotifyWatchers() {
    // A watcher may unwatch (itself or another) while it runs.
    std::vector<int> ids;
    ids.reserve(watchers_.size());
    for (const auto& [id, fn] : watchers_) ids.push_back(id);
    for (const int id : ids) {
        auto it = watchers_.find(id);
        if (it != watchers_.end()) {
            // Copied so that a watcher erasing itself does not destroy the function while it runs.
            const std::function<void()> fn = it->second;
            fn();
        }
    }
}

ScaleVerdict JudgeNow(const ScaleSource& s) { return Judge(s.Current(), s.Connected(), s.NowMs()); }

std::string GroupedKg(std::int64_t kg) {
    const bool negative = kg < 0;
    std::string digits = std::to_string(negative ? -kg : kg);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A space goes in where a multiple of three digits remains: 12340 gets it at i = 2, giving
        // "12 340".
        if (i != 0 && (digits.size() - i) % 3 == 0) out.push_back(' ');
        out.push_back(digits[i]);
    }
    return negative ? "-" + out : out;
}

std::string ReadingLine(const ScaleSource& s) {
    const ScaleVerdict verdict = JudgeNow(s);
    const ScaleReading r = s.Current();
    std::string line = kScaleLinePrefix;
    const auto weight = [&](const char* state) { return line + GroupedKg(r.kg) + kScaleKgAnd + state; };
    switch (verdict) {
    case ScaleVerdict::NoLink: return line + kScaleNoLink;
    case ScaleVerdict::Overload: return line + kScaleOverload;
    case ScaleVerdict::Stale: return weight(kScaleStale);
    case ScaleVerdict::Moving: return weight(kScaleMoving);
    case ScaleVerdict::Negative: return weight(kScaleNegative);
    case ScaleVerdict::Stable: return weight(kScaleStable);
    }
    return line;
}

std::string RefusalText(ScaleVerdict verdict) {
    switch (verdict) {
    case ScaleVerdict::NoLink: return kScaleRefuseNoLink;
    case ScaleVerdict::Stale: return kScaleRefuseStale;
    case ScaleVerdict::Overload: return kScaleRefuseOverload;
    case ScaleVerdict::Moving: return kScaleRefuseMoving;
    case ScaleVerdict::Negative: return kScaleRefuseNegative;
    case ScaleVerdict::Stable: return {};
    }
    return {};
}
