#pragma once
// The value below which the share p of the samples lie (0 when there are none).
#include <algorithm>
#include <cstddef>
#include <vector>

namespace benchsupport {

inline double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(v.size() * p))];
}

}  // namespace benchsupport
