#pragma once
// Samples of times taken by several threads, and their percentiles.
#include <algorithm>
#include <cstddef>
#include <vector>

namespace benchsupport {

// The value below which the share p of the samples lie (0 when there are none).
inline double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(v.size() * p))];
}

// What the threads have measured, one list per thread, in one list.
inline std::vector<double> Merged(const std::vector<std::vector<double>>& perThread) {
    std::vector<double> all;
    for (const auto& v : perThread) all.insert(all.end(), v.begin(), v.end());
    return all;
}

}  // namespace benchsupport
