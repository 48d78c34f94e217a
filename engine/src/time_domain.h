#pragma once

#include <cstddef>

namespace hrv {

// Sample standard deviation about a given centre; 0 for fewer than two values.
double standard_deviation_about(const double *values, std::size_t n, double centre);

} // namespace hrv
