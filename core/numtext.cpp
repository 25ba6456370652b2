// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/numtext.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "core/fields.h"

namespace k2 {

namespace {

void append_uint(std::string& out, std::uint64_t u) {
  char buf[24];
  char* end = std::to_chars(buf, buf + sizeof buf, u).ptr;
  out.append(buf, end);
}

// Appends |cents| / 100 as "<int>.<2 digits>".
void append_cents(std::string& out, std::uint64_t cents, char decimal) {
  append_uint(out, cents / 100);
  out += decimal;
  const unsigned frac = static_cast<unsigned>(cents % 100);
  out += static_cast<char>('0' + frac / 10);
  out += static_cast<char>('0' + frac % 10);
}

constexpr double kExactLimit = 9.0e15;  // doubles below this are exact at 0.5 steps

}  // namespace

void append_integer(std::string& out, double v) {
  if (!std::isfinite(v)) {
    out += std::isnan(v) ? "NaN" : (v < 0 ? "-Infinity" : "Infinity");
    return;
  }
  const double r = std::nearbyint(v);  // default rounding: half to even
  if (std::fabs(r) < 9.2e18) {
    const auto i = static_cast<std::int64_t>(r);
    if (i < 0) {
      out += '-';
      append_uint(out, static_cast<std::uint64_t>(-(i + 1)) + 1u);
    } else {
      append_uint(out, static_cast<std::uint64_t>(i));
    }
    return;
  }
  char buf[400];
  char* end = std::to_chars(buf, buf + sizeof buf, r, std::chars_format::fixed, 0).ptr;
  out.append(buf, end);
}

void append_two_decimals(std::string& out, double v, char decimal) {
  if (!std::isfinite(v)) {
    out += std::isnan(v) ? "NaN" : (v < 0 ? "-Infinity" : "Infinity");
    return;
  }
  const bool negative = v < 0;
  const double a = std::fabs(v);
  if (a < 1e15 && a == std::floor(a)) {  // whole numbers, the most common values
    if (negative) out += '-';
    append_uint(out, static_cast<std::uint64_t>(a));
    out += decimal;
    out += "00";
    return;
  }
  if (a * 100.0 < kExactLimit) {
    const double x = a * 100.0;  // rounded product
    const double f = std::floor(x);
    const double frac = x - f;
    // The product's rounding error is far below this margin, so outside it
    // the side of the half is certain.
    const double margin = x * 0x1p-50 + 0x1p-60;
    std::uint64_t cents;
    if (frac < 0.5 - margin) {
      cents = static_cast<std::uint64_t>(f);
    } else if (frac > 0.5 + margin) {
      cents = static_cast<std::uint64_t>(f) + 1;
    } else {
      // Near a half: decide on the exact value. a * 200 is exact and odd only
      // for an exact tie, which goes away from zero.
      const double t = a * 200.0;
      if (std::fma(a, 200.0, -t) == 0.0 && std::fmod(t, 2.0) == 1.0) {
        cents = static_cast<std::uint64_t>(t) / 2 + 1;
      } else {
        char buf[64];
        char* end = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::fixed, 2).ptr;
        std::string_view s(buf, static_cast<std::size_t>(end - buf));
        if (negative) out += '-';
        for (char c : s) out += (c == '.') ? decimal : c;
        return;
      }
    }
    if (negative) out += '-';
    append_cents(out, cents, decimal);
    return;
  }
  char buf[400];
  char* end = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::fixed, 2).ptr;
  if (negative) out += '-';
  for (const char* p = buf; p != end; ++p) out += (*p == '.') ? decimal : *p;
}

std::string integer_text(double v) {
  std::string s;
  append_integer(s, v);
  return s;
}

std::string two_decimals_text(double v, char decimal) {
  std::string s;
  append_two_decimals(s, v, decimal);
  return s;
}

std::string display_text(Display kind, double v, char decimal) {
  switch (kind) {
    case Display::Integer:
      return integer_text(v);
    case Display::TwoDecimals:
      return two_decimals_text(v, decimal);
    case Display::Bits: {
      const double r = std::isfinite(v) ? std::nearbyint(v) : 0.0;
      const auto i = (std::fabs(r) < 9.2e18) ? static_cast<std::int64_t>(r) : 0;
      return bits8(static_cast<std::uint8_t>(i & 0xFF));
    }
    case Display::TrueFalse:
      return std::string(true_false(v != 0.0));
  }
  return {};
}

}  // namespace k2
