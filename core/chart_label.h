// The text that labels a record's point on the trend chart.
#pragma once

#include <string_view>

#include "core/profile.h"

namespace k2 {

// The label of a record with these times, by the profile's rule.
std::string_view chart_row_label(ChartLabel rule, std::string_view rx_time,
                                 std::string_view obc_time);

}  // namespace k2
