// SPDX-License-Identifier: GPL-3.0-or-later
// Conversions from raw register values to engineering units that several
// frame layouts share. Each has the ScaleFn shape of the channel tables.
#pragma once

#include <cmath>
#include <cstdint>

#include "core/fields.h"

namespace k2::conv {

inline std::int64_t as_int(double raw) {
  return static_cast<std::int64_t>(raw);
}

// Shunt current: low 13 bits count hundredths of a millivolt; mV / 0.025 ohm.
inline bool shunt_current_ma(double raw, double& v) {
  v = static_cast<double>(as_int(raw) & 0x1FFF) / 100.0 / 0.025;
  return true;
}
// Bus voltage register: the low 3 bits cleared (the sign kept), 2 mV per step.
inline bool bus_voltage_v(double raw, double& v) {
  v = static_cast<double>(as_int(raw) & -8) / 2000.0;
  return true;
}
// Temperature sensor in 1/128 degree steps.
inline bool sensor_temp_c(double raw, double& v) {
  v = raw / 8.0 / 16.0;
  return true;
}
// Microcontroller's internal sensor: 12-bit ADC at 3.0 V, 760 mV at 25 C, 2.5 mV/C.
inline bool mcu_temp_c(double raw, double& v) {
  v = (raw * 3000.0 / 4096.0 - 760.0) / 2.5 + 25.0;
  return true;
}
// Transceiver's RSSI readback word.
inline bool rssi_word_dbm(double raw, double& v) {
  v = rssi_dbm(static_cast<std::uint32_t>(as_int(raw)));
  return true;
}

}  // namespace k2::conv
