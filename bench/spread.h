#pragma once
// The spread of a benchmark's repeated measurements (pairs with a reference): the
// median, the quartiles and the extremes, as counters.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

// The value at rank q (0 to 1) of the sorted values, the nearest one.
inline double Quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1) + 0.5)];
}

// Counters `name` (the median), `name`_min, _q1, _q3 and _max.
inline void SetSpread(benchmark::State& state, const std::string& name, const std::vector<double>& v) {
    state.counters[name] = Quantile(v, 0.5);
    state.counters[name + "_min"] = Quantile(v, 0);
    state.counters[name + "_q1"] = Quantile(v, 0.25);
    state.counters[name + "_q3"] = Quantile(v, 0.75);
    state.counters[name + "_max"] = Quantile(v, 1);
}
