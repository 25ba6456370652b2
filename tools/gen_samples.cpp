// SPDX-License-Identifier: GPL-3.0-or-later
// k2_gen_samples: writes a synthetic Korvella-2 reception for one of the four decoders.
//
//   k2_gen_samples --program obcb|obca|coma|comb --format text|kiss --frames N
//                  [--period SECONDS] [--seed S] [--start "YYYY-MM-DD HH:MM:SS"] [--crlf]
//                  --out PATH
//
// The output is one pass over a ground station: N frames of the program's own kind, one every
// --period seconds (default 4), with now and then a frame of another kind in between (another
// unit's housekeeping frame or a short acknowledgement of the same unit) for the readers to skip.
// Near the horizons a frame is lost now and then, so the gap doubles. The values follow a simple
// physical picture: the satellite tumbles slowly in sunlight, the battery sags, the radios warm
// up while transmitting, the signal strength rises and falls with elevation, the HAM DC offset
// follows the Doppler curve, and counters and run times advance with the time on board.
//
// Output formats:
//   text  the receiver's debug print: per frame a free-text line, "pdu_length = N",
//         "@UTC HH:MM:SS byte_corr = K", hex lines of 16 bytes "0000: 86 A2 ..." and a line of
//         33 asterisks. Lines end in LF, or CR LF with --crlf.
//   kiss  a KISS capture: per frame a 28-byte timestamp frame (type 9, "YYYY-MM-DD HH:MM:SS",
//         8 zero bytes) and then the data frame (type 0, the frame bytes), each as FEND,
//         escaped bytes, FEND.
//
// The result depends only on the arguments: the random numbers come straight from std::mt19937
// (the standard distributions are left out because their output differs between libraries).
//
// The files in samples/ were written with:
//   k2_gen_samples --program obcb --format text --frames 50 --seed 1 --out samples/obcb_pass.txt
//   k2_gen_samples --program obcb --format kiss --frames 50 --seed 1 --out samples/obcb_pass.kss
//   k2_gen_samples --program obca --format text --frames 45 --seed 2 --out samples/obca_pass.txt
//   k2_gen_samples --program coma --format text --frames 55 --seed 3 --out samples/coma_pass.txt
//   k2_gen_samples --program comb --format text --frames 50 --seed 4 --out samples/comb_pass.txt
//   k2_gen_samples --program comb --format kiss --frames 50 --seed 4 --out samples/comb_pass.kss

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <numbers>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180.0;

// ---------------------------------------------------------------------------------------------
// Random numbers

class Rng {
 public:
  explicit Rng(std::uint32_t seed) : engine_(seed) {}

  // Whole number in [lo, hi]; the slight modulo bias does not matter here.
  int between(int lo, int hi) {
    return lo + static_cast<int>(engine_() % static_cast<std::uint32_t>(hi - lo + 1));
  }
  // In [0, 1).
  double unit() { return static_cast<double>(engine_()) / 4294967296.0; }
  // Bell-shaped noise with standard deviation sigma, never beyond 3 sigma.
  double noise(double sigma) { return sigma * ((unit() + unit() + unit()) * 2.0 - 3.0); }
  // True with probability p.
  bool chance(double p) { return unit() < p; }

 private:
  std::mt19937 engine_;
};

// ---------------------------------------------------------------------------------------------
// Time

struct CivilTime {
  int year, month, day, hour, minute, second;
};

CivilTime civil(std::chrono::sys_seconds t) {
  using namespace std::chrono;
  const auto day = floor<days>(t);
  const year_month_day ymd{day};
  const hh_mm_ss hms{t - day};
  return {static_cast<int>(ymd.year()),
          static_cast<int>(unsigned(ymd.month())),
          static_cast<int>(unsigned(ymd.day())),
          static_cast<int>(hms.hours().count()),
          static_cast<int>(hms.minutes().count()),
          static_cast<int>(hms.seconds().count())};
}

// "YYYY-MM-DD HH:MM:SS" -> time point; nothing for anything else.
std::optional<std::chrono::sys_seconds> parse_start(const std::string& text) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  char tail = 0;
  if (text.size() != 19 || std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &y, &mo, &d, &h,
                                       &mi, &s, &tail) != 6) {
    return std::nullopt;
  }
  using namespace std::chrono;
  const year_month_day ymd{year{y}, month{static_cast<unsigned>(mo)},
                           day{static_cast<unsigned>(d)}};
  if (!ymd.ok() || y < 2000 || y > 2099 || h > 23 || mi > 59 || s > 59) return std::nullopt;
  return sys_days{ymd} + hours{h} + minutes{mi} + seconds{s};
}

// ---------------------------------------------------------------------------------------------
// Frame assembly

// Every unit puts the same link header in front of its frames; the decoders do not read it.
constexpr std::array<std::uint8_t, 4> kLinkHeader = {0x86, 0xA2, 0x40, 0x40};

class FrameWriter {
 public:
  FrameWriter(Bytes& bytes, std::size_t length, std::uint8_t sig4, std::uint8_t sig5) : b_(bytes) {
    b_.assign(length, 0);
    std::copy(kLinkHeader.begin(), kLinkHeader.end(), b_.begin());
    b_.at(4) = sig4;
    b_.at(5) = sig5;
  }

  // Measured values are clamped into the field's range; counters are passed already wrapped.
  void u8(std::size_t off, long v) {
    put(off, static_cast<std::uint32_t>(std::clamp(v, 0L, 255L)), 1);
  }
  void u16(std::size_t off, long v) {
    put(off, static_cast<std::uint32_t>(std::clamp(v, 0L, 65535L)), 2);
  }
  void s16(std::size_t off, long v) {
    const auto narrow = static_cast<std::int16_t>(std::clamp(v, -32768L, 32767L));
    put(off, static_cast<std::uint16_t>(narrow), 2);
  }
  void u32(std::size_t off, std::uint32_t v) { put(off, v, 4); }
  void s32(std::size_t off, std::int32_t v) { put(off, static_cast<std::uint32_t>(v), 4); }
  void raw8(std::size_t off, std::uint8_t v) { b_.at(off) = v; }

 private:
  void put(std::size_t off, std::uint32_t v, int count) {
    for (int i = 0; i < count; ++i) {
      b_.at(off + static_cast<std::size_t>(i)) = static_cast<std::uint8_t>((v >> (8 * i)) & 0xFFu);
    }
  }
  Bytes& b_;
};

long round_to_long(double v) {
  return std::lround(v);
}

// Bus voltage register of the supply monitors: 4 mV steps in bits 3..15, "conversion ready" in
// bit 1. Read back as (raw AND 0xFFF8) / 2000 volts.
long monitor_volts(double volts) {
  return (round_to_long(volts * 250.0) << 3) | 0x2;
}

// Shunt register of the supply monitors: 10 uV steps across 25 mOhm, i.e. 2.5 steps per mA.
long monitor_milliamps(double ma) {
  return round_to_long(std::max(ma, 0.0) * 2.5);
}

// Internal temperature sensor of the radios' STM32: 2.5 mV/degC, 760 mV at 25 degC,
// 12-bit ADC on a 3.0 V reference.
long stm32_sensor(double deg_c) {
  const double millivolts = (deg_c - 25.0) * 2.5 + 760.0;
  return round_to_long(millivolts * 4096.0 / 3000.0);
}

// Power amplifier sensors report 1/128 degC.
long pa_sensor(double deg_c) {
  return round_to_long(deg_c * 128.0);
}

// RSSI readback word of the FSK chip: code in bits 0..6 (half dB above -130 dBm), filter gain
// in bits 7..8 and LNA gain in bits 9..10; on a weak satellite signal both gains sit at 2.
long fsk_rssi_word(double dbm) {
  const long code = std::clamp(round_to_long((dbm + 130.0) * 2.0), 0L, 127L);
  return (2L << 9) | (2L << 7) | code;
}

// The SDR reports the HAM channel power linearly: dBm = 10 ln(raw) - 148.
std::uint32_t sdr_rssi_raw(double dbm) {
  return static_cast<std::uint32_t>(std::max(1L, round_to_long(std::exp((dbm + 148.0) / 10.0))));
}

// ---------------------------------------------------------------------------------------------
// The sky: what every unit on board sees at one moment of the pass

struct Sky {
  double t = 0;                 // seconds since the first frame
  double progress = 0;          // 0 at the first own frame of the pass, 1 at the last
  double elevation = 0;         // 0 on the horizons, 1 at culmination
  double doppler = 0;           // +1 at rise ... -1 at set
  double spin = 0;              // tumble angle, radians
  std::array<double, 5> sun{};  // illumination of the panels +X, -X, +Y, -Y, +Z, 0..1
  double lat_deg = 0, lon_deg = 0, alt_km = 0;
};

Sky sky_at(double t, double progress) {
  Sky s;
  s.t = t;
  s.progress = std::clamp(progress, 0.0, 1.0);
  s.elevation = std::sin(kPi * s.progress);
  s.doppler = -std::tanh((s.progress - 0.5) * 5.0);

  // Slow tumble about the body Z axis (about 2 deg/s), sun 25 degrees above the spin plane.
  s.spin = 2.0 * kPi * t / 170.0 + 0.7;
  const double beta = 25.0 * kDeg;
  const double sx = std::cos(s.spin) * std::cos(beta);
  const double sy = std::sin(s.spin) * std::cos(beta);
  const double sz = std::sin(beta);
  s.sun = {std::max(0.0, sx), std::max(0.0, -sx), std::max(0.0, sy), std::max(0.0, -sy), sz};

  // Circular sun-synchronous orbit, northbound over central Europe when the pass begins.
  const double incl = 97.5 * kDeg;
  const double u0 = 0.68;
  const double u = u0 + 2.0 * kPi * t / 5676.0;
  s.lat_deg = std::asin(std::sin(incl) * std::sin(u)) / kDeg;
  const double along = std::atan2(std::cos(incl) * std::sin(u), std::cos(u)) -
                       std::atan2(std::cos(incl) * std::sin(u0), std::cos(u0));
  double lon = 9.0 + along / kDeg - 360.0 / 86164.0 * t;
  lon = std::fmod(lon + 180.0, 360.0);
  if (lon < 0) lon += 360.0;
  s.lon_deg = lon - 180.0;
  s.alt_km = 522.0 + 6.0 * std::sin(u + 1.1);
  return s;
}

// Transmit slots and seconds since a unit's frame kind was last heard. Counters that count
// frames advance by the slots, run times by the seconds.
struct Cadence {
  double last_t = -1.0;
  struct Step {
    std::uint32_t slots;
    std::uint32_t seconds;
  };
  Step advance(double t, int period) {
    if (last_t < 0) {
      last_t = t;
      return {0, 0};
    }
    const double dt = t - last_t;
    last_t = t;
    return {static_cast<std::uint32_t>(std::max(1L, round_to_long(dt / period))),
            static_cast<std::uint32_t>(round_to_long(dt))};
  }
};

// Commands from ground stations reach the satellite mostly when it is high.
std::uint32_t uplinks(Rng& rng, const Sky& sky, std::uint32_t slots) {
  std::uint32_t n = 0;
  for (std::uint32_t i = 0; i < slots; ++i) n += rng.chance(0.06 * sky.elevation) ? 1 : 0;
  return n;
}

// ---------------------------------------------------------------------------------------------
// On-board computer realtime frame (both sides share the layout), 104 bytes

struct ObcUnit {
  std::uint8_t sig4 = 0;
  std::uint8_t a_on_duty = 0;
  Cadence cadence;
  std::uint32_t coma_cmds = 0, comb_cmds = 0, adcs_irq = 0;
  int delayed_cmds = 0;
  std::array<double, 3> cell_mv{};
  std::array<double, 3> dcdc_c{};
  double bat_a_c = 0, bat_b_c = 0, coma_stm_c = 0, coma_pa_c = 0, comb_pa_c = 0;
};

ObcUnit make_obc(std::uint8_t sig4, std::uint8_t a_on_duty, Rng& rng) {
  ObcUnit u;
  u.sig4 = sig4;
  u.a_on_duty = a_on_duty;
  u.coma_cmds = static_cast<std::uint32_t>(rng.between(1400, 1700));
  u.comb_cmds = static_cast<std::uint32_t>(rng.between(60, 120));
  u.adcs_irq = static_cast<std::uint32_t>(rng.between(0, 60000));
  u.delayed_cmds = rng.between(2, 5);
  for (int k = 0; k < 3; ++k) u.cell_mv[static_cast<std::size_t>(k)] = 3895.0 + 12.0 * k;
  for (auto& c : u.dcdc_c) c = 20.0 + rng.between(0, 30) / 10.0;
  u.bat_a_c = 12.0 + rng.between(0, 4) / 10.0;
  u.bat_b_c = 12.5 + rng.between(0, 10) / 10.0;
  u.coma_stm_c = 18.0 + rng.between(0, 20) / 10.0;
  u.coma_pa_c = 21.0 + rng.between(0, 20) / 10.0;
  u.comb_pa_c = 17.5 + rng.between(0, 20) / 10.0;
  return u;
}

void build_obc(ObcUnit& u, const Sky& s, const CivilTime& ct, int period, Rng& rng, Bytes& out) {
  const auto step = u.cadence.advance(s.t, period);
  u.coma_cmds += uplinks(rng, s, step.slots);
  u.adcs_irq += step.seconds;  // the attitude loop runs once a second

  FrameWriter w(out, 104, u.sig4, 0xA1);
  w.u8(6, u.a_on_duty);
  w.u8(7, ct.year % 100);
  w.u8(8, ct.month);
  w.u8(9, ct.day);
  w.u8(10, ct.hour);
  w.u8(11, ct.minute);
  w.u8(12, ct.second);
  w.u8(13, 0x07);                                          // bus status
  w.u8(14, 0x02);                                          // payload power
  w.u8(15, 0x01);                                          // GPS status
  w.u8(16, u.delayed_cmds - (s.progress >= 0.6 ? 1 : 0));  // one runs during the pass
  w.u8(17, 0);                                             // error flag
  w.u8(18, 1);                                             // COM A sends the realtime frames
  w.u8(19, 0x05);                                          // COM A mode
  w.u32(20, u.coma_cmds);
  w.u8(24, 0x0F);
  w.u8(25, 0x3F);
  w.u8(26, round_to_long((640.0 + rng.noise(18.0)) / 32.0));  // COM A TX current, 32 mA steps
  w.u8(27, round_to_long(u.coma_stm_c + 3.0 * s.progress + rng.noise(0.3)));
  w.u8(28, round_to_long(u.coma_pa_c + 6.0 * s.progress + rng.noise(0.3)));
  // offset 29 reserved
  w.u8(30, round_to_long((1.0 + 0.35 * s.doppler + rng.noise(0.03)) * 343.9 / 32.0));  // ~1 kHz
  // offset 31 reserved
  w.u8(32, round_to_long(-122.0 + 24.0 * s.elevation + rng.noise(1.5) + 148.0));
  w.u8(33, 0x30);                                       // COM A TX gain, x256
  w.u16(34, monitor_milliamps(42.0 + rng.noise(0.8)));  // COM B receiver
  w.u16(36, monitor_volts(3.30 + rng.noise(0.004)));
  w.u16(38, monitor_milliamps(4.0 + rng.noise(0.3)));  // COM B transmitter idle
  w.u16(40, monitor_volts(3.31 + rng.noise(0.004)));
  w.u16(42, pa_sensor(u.comb_pa_c + 1.0 * s.progress + rng.noise(0.05)));
  w.u32(44, u.comb_cmds);
  w.u16(48, fsk_rssi_word(-124.0 + 20.0 * s.elevation + rng.noise(1.0)));
  w.u8(50, 0x01);
  for (std::size_t k = 0; k < 5; ++k) {  // MPPT currents in 3 mA steps
    w.u8(51 + k, round_to_long((165.0 * s.sun[k] + rng.noise(2.0)) / 3.0));
  }
  w.u8(56, round_to_long((150.0 + rng.noise(4.0)) / 15.0));  // 5 V rail
  w.u8(57, round_to_long((225.0 + rng.noise(6.0)) / 15.0));  // 3.3 V rail
  w.u8(58, round_to_long((430.0 + rng.noise(9.0)) / 10.0));  // battery
  for (std::size_t k = 0; k < 3; ++k) {                      // cells in 20 mV steps
    w.u8(59 + k, round_to_long((u.cell_mv[k] - 75.0 * s.progress + rng.noise(4.0)) / 20.0));
  }
  w.s16(62, round_to_long((u.bat_a_c + 2.5 * s.progress + rng.noise(0.08)) * 16.0));
  w.s16(64, 0x0041);  // EPS A flags
  const std::array<double, 3> panel_sun = {s.sun[0], s.sun[2], s.sun[4]};
  double lit = 0;
  for (std::size_t k = 0; k < 3; ++k) {
    const double mv = panel_sun[k] > 0.02 ? 5200.0 + 3000.0 * std::sqrt(panel_sun[k]) : 140.0;
    w.u16(66 + 2 * k, round_to_long(mv + rng.noise(15.0)));
    lit += panel_sun[k];
  }
  w.u16(72, round_to_long(30.0 + 260.0 * lit + rng.noise(6.0)));
  w.u16(74, round_to_long(7800.0 - 200.0 * s.progress + rng.noise(4.0)));
  w.u16(76, round_to_long(212.0 + rng.noise(9.0)));
  for (std::size_t k = 0; k < 3; ++k) {
    w.s16(78 + 2 * k, round_to_long(u.dcdc_c[k] + 2.0 * s.progress + rng.noise(0.3)));
  }
  w.s16(84, round_to_long(u.bat_b_c + 1.2 * s.progress + rng.noise(0.3)));
  w.u8(86, 0x01);                                                   // FPGA status
  w.u8(87, round_to_long(127.5 + 127.0 * std::cos(s.spin / 2.0)));  // attitude quaternion,
  w.u8(88, round_to_long(127.5 + 9.0 * std::sin(s.spin / 3.0)));    // scaled to bytes
  w.u8(89, round_to_long(127.5 + 127.0 * std::sin(s.spin / 2.0)));
  w.s16(90, round_to_long(rng.noise(0.6)));        // gyro X, deg/s
  w.s16(92, round_to_long(rng.noise(0.6)));        // gyro Y
  w.s16(94, round_to_long(2.1 + rng.noise(0.4)));  // gyro Z: the tumble
  w.u16(96, static_cast<long>(u.adcs_irq & 0xFFFFu));
  w.s16(98, round_to_long(s.lon_deg));
  w.u16(100, round_to_long(s.alt_km));
  // The firmware stores the signed latitude in one byte.
  w.raw8(102, static_cast<std::uint8_t>(static_cast<std::int8_t>(round_to_long(s.lat_deg))));
  w.u8(103, 0x07);  // ADCS hardware status
}

// ---------------------------------------------------------------------------------------------
// COM A (SDR transceiver) housekeeping frame, 100 bytes

struct ComAUnit {
  Cadence cadence;
  std::uint32_t dma_overflows = 0, mailbox = 0, rf_tx = 0, rf_rx = 0, rf_tx_err = 0, rf_rx_err = 0,
                i2c_tx = 0, i2c_rx = 0, i2c_tx_err = 0, i2c_rx_err = 0, commands = 0, i2c1_cmd = 0,
                i2c1_tlm = 0, runtime = 0, avr_i2c_tx = 0, avr_i2c_rx = 0, avr_uart_tx = 0,
                avr_uart_rx = 0, avr_runtime = 0;
  double stm_c = 0, pa_c = 0;
};

ComAUnit make_coma(Rng& rng) {
  ComAUnit u;
  u.dma_overflows = static_cast<std::uint32_t>(rng.between(0, 5));
  u.mailbox = static_cast<std::uint32_t>(rng.between(1000, 30000));
  // The transmit counter starts just below a low byte of 0xC0, so the frames soon carry the
  // bytes that KISS has to escape.
  u.rf_tx = static_cast<std::uint32_t>(rng.between(0x10, 0x7F)) * 256u +
            static_cast<std::uint32_t>(rng.between(0xB0, 0xBF));
  u.rf_rx = static_cast<std::uint32_t>(rng.between(200, 900));
  u.rf_tx_err = 0;
  u.rf_rx_err = static_cast<std::uint32_t>(rng.between(5, 40));
  u.i2c_tx = static_cast<std::uint32_t>(rng.between(0, 65535));
  u.i2c_rx = u.i2c_tx - static_cast<std::uint32_t>(rng.between(0, 3));
  u.i2c_tx_err = 0;
  u.i2c_rx_err = static_cast<std::uint32_t>(rng.between(0, 3));
  u.commands = static_cast<std::uint32_t>(rng.between(1800, 2400));
  u.i2c1_cmd = static_cast<std::uint32_t>(rng.between(0, 255));
  u.i2c1_tlm = static_cast<std::uint32_t>(rng.between(0, 255));
  u.runtime = static_cast<std::uint32_t>(rng.between(20000, 400000));
  u.avr_runtime = u.runtime + static_cast<std::uint32_t>(rng.between(2, 9));
  u.avr_i2c_tx = static_cast<std::uint32_t>(rng.between(0, 65535));
  u.avr_i2c_rx = u.avr_i2c_tx + 1;
  u.avr_uart_tx = static_cast<std::uint32_t>(rng.between(0, 65535));
  u.avr_uart_rx = static_cast<std::uint32_t>(rng.between(0, 65535));
  u.stm_c = 19.0 + rng.between(0, 20) / 10.0;
  u.pa_c = 23.0 + rng.between(0, 20) / 10.0;
  return u;
}

void build_coma(ComAUnit& u, const Sky& s, int period, Rng& rng, Bytes& out) {
  const auto step = u.cadence.advance(s.t, period);
  const std::uint32_t received = uplinks(rng, s, step.slots);
  u.rf_tx += step.slots;
  u.rf_rx += received;
  u.commands += received;
  if (rng.chance(0.05 * (1.0 - s.elevation))) ++u.rf_rx_err;
  if (rng.chance(0.01)) ++u.dma_overflows;
  u.mailbox += 2 * step.slots;
  u.i2c_tx += 4 * step.slots;
  u.i2c_rx += 4 * step.slots;
  u.i2c1_cmd += step.slots;
  u.i2c1_tlm += step.slots;
  u.runtime += step.seconds;
  u.avr_runtime += step.seconds;
  u.avr_i2c_tx += 2 * step.slots;
  u.avr_i2c_rx += 2 * step.slots;
  u.avr_uart_tx += step.slots;
  u.avr_uart_rx += step.slots;

  const double ham_dbm = -126.0 + 28.0 * s.elevation + rng.noise(1.5);

  FrameWriter w(out, 100, 0x12, 0xA1);
  w.u8(6, 0x02);  // firmware build
  w.u8(7, 0x01);
  w.u8(8, 1);     // TX source
  w.u8(9, 0x05);  // mode
  w.u8(10, 0);
  w.u8(11, 0x1F);  // CMX973 status
  w.u16(12, static_cast<long>(u.dma_overflows & 0xFFFFu));
  w.u16(14, static_cast<long>(u.mailbox & 0xFFFFu));
  w.s16(16, monitor_milliamps(182.0 + rng.noise(4.0)));
  w.s16(18, monitor_volts(3.30 + rng.noise(0.004)));
  w.s16(20, monitor_milliamps(615.0 + rng.noise(12.0)));
  w.s16(22, monitor_volts(7.40 - 0.10 * s.progress + rng.noise(0.006)));
  w.s16(24, monitor_milliamps(86.0 + rng.noise(2.0)));
  w.s16(26, monitor_volts(7.43 - 0.10 * s.progress + rng.noise(0.006)));
  w.s16(28, stm32_sensor(u.stm_c + 3.5 * s.progress + rng.noise(0.25)));
  w.s16(30, pa_sensor(u.pa_c + 6.0 * s.progress + rng.noise(0.1)));
  w.u16(32, static_cast<long>(u.rf_tx & 0xFFFFu));
  w.u16(34, static_cast<long>(u.rf_rx & 0xFFFFu));
  w.u16(36, static_cast<long>(u.rf_tx_err & 0xFFFFu));
  w.u16(38, static_cast<long>(u.rf_rx_err & 0xFFFFu));
  w.u16(40, static_cast<long>(u.i2c_tx & 0xFFFFu));
  w.u16(42, static_cast<long>(u.i2c_rx & 0xFFFFu));
  w.u16(44, static_cast<long>(u.i2c_tx_err & 0xFFFFu));
  w.u16(46, static_cast<long>(u.i2c_rx_err & 0xFFFFu));
  w.u32(48, u.commands);
  w.u16(52, 0);
  w.s16(54, round_to_long((2.9 * s.doppler + rng.noise(0.03)) * 343.9 + 50.1));  // kHz
  w.s32(56, -4);
  w.u32(60, sdr_rssi_raw(ham_dbm));
  w.u8(64, 60);  // PA over-temperature threshold, degC
  w.s16(66, 1800);
  w.u8(68, 0x8F);  // CMX973 registers
  w.u8(69, 0x22);
  w.u8(70, 0x40);
  w.u8(71, 0x07);
  w.u8(72, static_cast<long>(u.i2c1_cmd & 0xFFu));
  w.u8(73, static_cast<long>(u.i2c1_tlm & 0xFFu));
  w.u8(74, 0);
  w.u8(75, 0x04);
  w.s32(76, 550);
  w.u32(80, u.runtime);
  w.u8(84, 1);
  w.u8(85, 3);
  w.u16(86, round_to_long(880.0 + 14.0 * (ham_dbm + 128.0) + rng.noise(6.0)));
  w.u16(88, static_cast<long>(u.avr_i2c_tx & 0xFFFFu));
  w.u16(90, static_cast<long>(u.avr_i2c_rx & 0xFFFFu));
  w.u16(92, static_cast<long>(u.avr_uart_tx & 0xFFFFu));
  w.u16(94, static_cast<long>(u.avr_uart_rx & 0xFFFFu));
  w.u32(96, u.avr_runtime);
}

// ---------------------------------------------------------------------------------------------
// COM B (FSK transceiver) housekeeping frame, 61 bytes

struct ComBUnit {
  Cadence cadence;
  std::uint32_t i2c1_tx = 0, i2c1_rx = 0, rf1_tx = 0, commands = 0, runtime = 0, i2c2_tx = 0,
                i2c2_rx = 0, rf2_tx = 0, rf2_rx = 0, rf_rx = 0;
  int resets = 0;
  double stm_c = 0, pa_c = 0;
};

ComBUnit make_comb(Rng& rng) {
  ComBUnit u;
  u.i2c1_tx = static_cast<std::uint32_t>(rng.between(0, 65535));
  u.i2c1_rx = u.i2c1_tx + static_cast<std::uint32_t>(rng.between(0, 2));
  // As for COM A: the frame counter reaches low bytes 0xC0 and 0xDB early in the pass.
  u.rf1_tx = static_cast<std::uint32_t>(rng.between(0x01, 0x3F)) * 256u +
             static_cast<std::uint32_t>(rng.between(0xB0, 0xBF));
  u.commands = static_cast<std::uint32_t>(rng.between(300, 700));
  u.runtime = static_cast<std::uint32_t>(rng.between(20000, 400000));
  u.i2c2_tx = static_cast<std::uint32_t>(rng.between(0, 65535));
  u.i2c2_rx = u.i2c2_tx;
  u.rf2_tx = static_cast<std::uint32_t>(rng.between(0, 3000));
  u.rf2_rx = static_cast<std::uint32_t>(rng.between(0, 3000));
  u.rf_rx = static_cast<std::uint32_t>(rng.between(1000, 9000));
  u.resets = rng.between(3, 20);
  u.stm_c = 18.5 + rng.between(0, 20) / 10.0;
  u.pa_c = 20.5 + rng.between(0, 20) / 10.0;
  return u;
}

void build_comb(ComBUnit& u, const Sky& s, int period, Rng& rng, Bytes& out) {
  const auto step = u.cadence.advance(s.t, period);
  const std::uint32_t received = uplinks(rng, s, step.slots);
  u.i2c1_tx += 3 * step.slots;
  u.i2c1_rx += 3 * step.slots;
  u.i2c2_tx += step.slots;
  u.i2c2_rx += step.slots;
  u.rf1_tx += step.slots;
  u.rf_rx += received;
  u.rf2_rx += received;
  u.commands += received;
  u.runtime += step.seconds;

  FrameWriter w(out, 61, 0x13, 0xA1);
  w.u16(6, monitor_milliamps(41.0 + rng.noise(0.8)));
  w.u16(8, monitor_volts(3.28 + rng.noise(0.004)));
  w.u16(10, monitor_milliamps(310.0 + rng.noise(6.0)));  // transmitting its own frames
  w.u16(12, monitor_volts(3.26 + rng.noise(0.005)));
  w.s16(14, stm32_sensor(u.stm_c + 2.5 * s.progress + rng.noise(0.25)));
  w.s16(16, pa_sensor(u.pa_c + 5.0 * s.progress + rng.noise(0.1)));
  w.u16(18, static_cast<long>(u.i2c1_tx & 0xFFFFu));
  w.u16(20, static_cast<long>(u.i2c1_rx & 0xFFFFu));
  w.u8(22, 1);  // TX PLL locked
  w.u8(23, 1);  // RX PLL locked
  w.u16(24, static_cast<long>(u.rf1_tx & 0xFFFFu));
  w.u32(26, u.commands);
  w.u16(30, fsk_rssi_word(-123.0 + 22.0 * s.elevation + rng.noise(1.0)));
  w.u32(32, u.runtime);
  w.u8(36, 0);
  w.s16(37, u.resets);
  w.u8(39, 1);   // TX mode
  w.u8(40, 2);   // RX mode
  w.u8(41, 70);  // over-temperature threshold
  w.u16(42, static_cast<long>(u.i2c2_tx & 0xFFFFu));
  w.u16(44, static_cast<long>(u.i2c2_rx & 0xFFFFu));
  w.u16(46, static_cast<long>(u.rf2_tx & 0xFFFFu));
  w.u16(48, static_cast<long>(u.rf2_rx & 0xFFFFu));
  w.u32(50, u.rf_rx);
  w.u8(54, 5);  // flash timeout
  w.u8(55, 0);  // TX enabled
  w.u8(56, 0);  // RX enabled
  w.u8(57, 2);  // last reset cause
  w.u8(58, 1);  // RSSI enabled
  w.u8(59, 0);
  w.u8(60, 1);  // over-temperature protection on
}

// ---------------------------------------------------------------------------------------------
// Short command acknowledgement: first signature byte of the unit, 0xA5 after it, 23 bytes

struct AckUnit {
  std::uint32_t sequence = 0;
};

void build_ack(AckUnit& u, std::uint8_t sig4, Rng& rng, Bytes& out) {
  FrameWriter w(out, 23, sig4, 0xA5);
  w.u8(6, static_cast<long>(++u.sequence & 0xFFu));
  w.u8(7, rng.between(0x10, 0x4F));  // command code acknowledged
  w.u16(8, 0x0000);                  // result: done
  for (std::size_t off = 10; off < 23; ++off) w.u8(off, rng.between(0, 255));
}

// ---------------------------------------------------------------------------------------------
// Programs and the frame kinds in their passes

enum class Kind { kObcB, kObcA, kComA, kComB, kAck };

struct Program {
  std::string_view name;
  Kind own;
  std::uint8_t sig4;
  std::array<Kind, 3> others;  // taken in turn for the foreign frames
};

constexpr std::array<Program, 4> kPrograms = {{
    {"obcb", Kind::kObcB, 0xBB, {Kind::kComB, Kind::kAck, Kind::kComA}},
    {"obca", Kind::kObcA, 0xAA, {Kind::kComB, Kind::kAck, Kind::kComA}},
    {"coma", Kind::kComA, 0x12, {Kind::kObcB, Kind::kAck, Kind::kComB}},
    {"comb", Kind::kComB, 0x13, {Kind::kObcB, Kind::kAck, Kind::kComA}},
}};

struct Units {
  ObcUnit obc_b, obc_a;
  ComAUnit com_a;
  ComBUnit com_b;
  AckUnit ack;
  explicit Units(Rng& rng)
      : obc_b(make_obc(0xBB, 0, rng)),
        obc_a(make_obc(0xAA, 1, rng)),
        com_a(make_coma(rng)),
        com_b(make_comb(rng)) {
    ack.sequence = static_cast<std::uint32_t>(rng.between(0, 255));
  }
};

void build(Kind kind, const Program& program, Units& units, const Sky& sky, const CivilTime& ct,
           int period, Rng& rng, Bytes& out) {
  switch (kind) {
    case Kind::kObcB:
      build_obc(units.obc_b, sky, ct, period, rng, out);
      break;
    case Kind::kObcA:
      build_obc(units.obc_a, sky, ct, period, rng, out);
      break;
    case Kind::kComA:
      build_coma(units.com_a, sky, period, rng, out);
      break;
    case Kind::kComB:
      build_comb(units.com_b, sky, period, rng, out);
      break;
    case Kind::kAck:
      build_ack(units.ack, program.sig4, rng, out);
      break;
  }
}

// ---------------------------------------------------------------------------------------------
// Output formats

constexpr char kHexDigits[] = "0123456789ABCDEF";

void append_hex2(std::string& out, unsigned v) {
  out.push_back(kHexDigits[(v >> 4) & 0xFu]);
  out.push_back(kHexDigits[v & 0xFu]);
}

void append_int(std::string& out, long v) {
  char buf[24];
  const auto res = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, res.ptr);
}

void append_two_digits(std::string& out, int v) {
  out.push_back(static_cast<char>('0' + v / 10 % 10));
  out.push_back(static_cast<char>('0' + v % 10));
}

// One unit of the receiver's debug print.
void append_text_unit(std::string& out, const Bytes& frame, const CivilTime& rx, int byte_corr,
                      std::string_view eol) {
  out += "--- frame received ---";
  out += eol;
  out += "pdu_length = ";
  append_int(out, static_cast<long>(frame.size()));
  out += eol;
  out += "@UTC ";
  append_two_digits(out, rx.hour);
  out.push_back(':');
  append_two_digits(out, rx.minute);
  out.push_back(':');
  append_two_digits(out, rx.second);
  out += " byte_corr = ";
  append_int(out, byte_corr);
  out += eol;
  for (std::size_t off = 0; off < frame.size(); off += 16) {
    append_hex2(out, static_cast<unsigned>(off >> 8));
    append_hex2(out, static_cast<unsigned>(off & 0xFFu));
    out.push_back(':');
    const std::size_t end = std::min(frame.size(), off + 16);
    for (std::size_t i = off; i < end; ++i) {
      out.push_back(' ');
      append_hex2(out, frame[i]);
    }
    out += eol;
  }
  out.append(33, '*');
  out += eol;
}

constexpr std::uint8_t kFend = 0xC0, kFesc = 0xDB, kTfend = 0xDC, kTfesc = 0xDD;

void append_kiss_byte(std::string& out, std::uint8_t b) {
  if (b == kFend) {
    out.push_back(static_cast<char>(kFesc));
    out.push_back(static_cast<char>(kTfend));
  } else if (b == kFesc) {
    out.push_back(static_cast<char>(kFesc));
    out.push_back(static_cast<char>(kTfesc));
  } else {
    out.push_back(static_cast<char>(b));
  }
}

// Timestamp frame, then the data frame.
void append_kiss_unit(std::string& out, const Bytes& frame, const CivilTime& rx) {
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d", rx.year, rx.month, rx.day,
                rx.hour, rx.minute, rx.second);
  out.push_back(static_cast<char>(kFend));
  append_kiss_byte(out, 9);
  for (int i = 0; i < 19; ++i) append_kiss_byte(out, static_cast<std::uint8_t>(stamp[i]));
  for (int i = 0; i < 8; ++i) append_kiss_byte(out, 0);
  out.push_back(static_cast<char>(kFend));

  out.push_back(static_cast<char>(kFend));
  append_kiss_byte(out, 0x00);
  for (const std::uint8_t b : frame) append_kiss_byte(out, b);
  out.push_back(static_cast<char>(kFend));
}

// ---------------------------------------------------------------------------------------------
// Command line

struct Options {
  const Program* program = nullptr;
  bool kiss = false;
  bool crlf = false;
  long frames = -1;
  int period = 4;
  std::uint32_t seed = 1;
  std::chrono::sys_seconds start{};
  std::string out;
};

constexpr std::string_view kUsage =
    "usage: k2_gen_samples --program obcb|obca|coma|comb --format text|kiss --frames N\n"
    "                      [--period SECONDS] [--seed S] [--start \"YYYY-MM-DD HH:MM:SS\"]\n"
    "                      [--crlf] --out PATH\n"
    "  --frames N   frames of the program's own kind (others come in addition)\n"
    "  --period     seconds between frames, 1..3600 (default 4)\n"
    "  --seed       random seed, 0..4294967295 (default 1)\n"
    "  --start      reception time of the first frame (default 2016-09-21 10:14:02)\n"
    "  --crlf       end text lines in CR LF instead of LF (text format only)\n";

template <typename T>
bool parse_number(std::string_view text, T& value, T lo, T hi) {
  T v{};
  const auto res = std::from_chars(text.data(), text.data() + text.size(), v);
  if (res.ec != std::errc{} || res.ptr != text.data() + text.size() || v < lo || v > hi) {
    return false;
  }
  value = v;
  return true;
}

std::optional<Options> parse_args(int argc, char** argv, std::string& error) {
  Options o;
  o.start = *parse_start("2016-09-21 10:14:02");
  bool have_format = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--crlf") {
      o.crlf = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      error.clear();
      return std::nullopt;
    }
    if (i + 1 >= argc) {
      error = "missing value after " + std::string(arg);
      return std::nullopt;
    }
    const std::string value = argv[++i];
    bool ok = true;
    if (arg == "--program") {
      o.program = nullptr;
      for (const auto& p : kPrograms) {
        if (p.name == value) o.program = &p;
      }
      ok = o.program != nullptr;
    } else if (arg == "--format") {
      ok = value == "text" || value == "kiss";
      o.kiss = value == "kiss";
      have_format = ok;
    } else if (arg == "--frames") {
      ok = parse_number(value, o.frames, 0L, 10000000L);
    } else if (arg == "--period") {
      ok = parse_number(value, o.period, 1, 3600);
    } else if (arg == "--seed") {
      ok = parse_number(value, o.seed, std::uint32_t{0}, std::uint32_t{0xFFFFFFFFu});
    } else if (arg == "--start") {
      const auto t = parse_start(value);
      ok = t.has_value();
      if (ok) o.start = *t;
    } else if (arg == "--out") {
      o.out = value;
      ok = !value.empty();
    } else {
      error = "unknown option " + std::string(arg);
      return std::nullopt;
    }
    if (!ok) {
      error = "bad value for " + std::string(arg) + ": " + value;
      return std::nullopt;
    }
  }
  if (o.program == nullptr)
    error = "--program is required";
  else if (!have_format)
    error = "--format is required";
  else if (o.frames < 0)
    error = "--frames is required";
  else if (o.out.empty())
    error = "--out is required";
  else if (o.crlf && o.kiss)
    error = "--crlf applies to the text format only";
  if (!error.empty()) return std::nullopt;
  return o;
}

// ---------------------------------------------------------------------------------------------
// The pass

class Output {
 public:
  explicit Output(const std::string& path) : file_(path, std::ios::binary | std::ios::trunc) {}
  bool ok() const { return static_cast<bool>(file_); }
  std::string& buffer() { return buffer_; }
  void flush_if_large() {
    if (buffer_.size() >= (1u << 20)) flush();
  }
  bool finish() {
    flush();
    file_.close();
    return static_cast<bool>(file_);
  }

 private:
  void flush() {
    file_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    buffer_.clear();
  }
  std::ofstream file_;
  std::string buffer_;
};

int run(const Options& o) {
  Output output(o.out);
  if (!output.ok()) {
    std::cerr << "k2_gen_samples: cannot write " << o.out << "\n";
    return 1;
  }
  const Program& program = *o.program;
  const std::string_view eol = o.crlf ? "\r\n" : "\n";

  Rng rng(o.seed);
  Units units(rng);
  int until_other = rng.between(10, 20);
  std::size_t next_other = static_cast<std::size_t>(rng.between(0, 2));

  Bytes frame;
  frame.reserve(128);
  const auto emit = [&](Kind kind, long t, const Sky& sky) {
    const CivilTime ct = civil(o.start + std::chrono::seconds{t});
    build(kind, program, units, sky, ct, o.period, rng, frame);
    if (o.kiss) {
      append_kiss_unit(output.buffer(), frame, ct);
    } else {
      // The receiver's decoder corrects more bytes when the signal is weak.
      const int corrected = rng.chance(0.4 * (1.0 - sky.elevation)) ? rng.between(1, 6) : 0;
      append_text_unit(output.buffer(), frame, ct, corrected, eol);
    }
    output.flush_if_large();
  };

  long t = 0;
  for (long i = 0; i < o.frames; ++i) {
    const double progress =
        o.frames > 1 ? static_cast<double>(i) / static_cast<double>(o.frames - 1) : 0.5;
    const Sky sky = sky_at(static_cast<double>(t), progress);
    emit(program.own, t, sky);
    long last = t;

    if (--until_other == 0 && i + 1 < o.frames) {
      const long t_other = t + std::max(1, o.period / 2);
      emit(program.others[next_other], t_other, sky_at(static_cast<double>(t_other), progress));
      next_other = (next_other + 1) % program.others.size();
      until_other = rng.between(10, 20);
      last = t_other;
    }
    if (until_other <= 0) until_other = rng.between(10, 20);

    // Near the horizons a frame is lost now and then.
    long next = t + o.period;
    if (rng.chance(0.12 * (1.0 - sky.elevation))) next += o.period;
    t = std::max(next, last + 1);
  }

  if (!output.finish()) {
    std::cerr << "k2_gen_samples: error while writing " << o.out << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  const auto options = parse_args(argc, argv, error);
  if (!options) {
    if (!error.empty()) {
      std::cerr << "k2_gen_samples: " << error << "\n" << kUsage;
      return 2;
    }
    std::cout << kUsage;
    return 0;
  }
  return run(*options);
}
