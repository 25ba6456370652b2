// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/numtext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace k2 {
namespace {

struct NumCase {
  double v;
  const char* text;
};

// integer_text rounds ties to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. A result of zero
// prints as "0" with no sign, and large magnitudes such as 4294967295 are written out in full.
TEST(IntegerText, RoundsHalfToEvenInFull) {
  const NumCase cases[] = {
      {2.5, "2"},
      {3.5, "4"},
      {-2.5, "-2"},
      {-0.4, "0"},
      {-0.0, "0"},
      {0.5, "0"},
      {1.5, "2"},
      {4294967295.0, "4294967295"},
      {-148, "-148"},
      {65280, "65280"},
      {-2147483648.0, "-2147483648"},
      {2.5000001, "3"},
  };
  for (const NumCase& c : cases) EXPECT_EQ(integer_text(c.v), c.text) << c.v;
}

// two_decimals_text rounds the exact value the double holds, so 2.675, stored just below the tie,
// gives 2.67. Only true ties such as 0.125 go away from zero. A small negative value keeps its
// minus sign, while -0.0 does not, and the second argument is the decimal mark.
TEST(TwoDecimalsText, ExactValueRoundedTiesAwayFromZero) {
  const NumCase cases[] = {
      {0.125, "0.13"},
      {-0.125, "-0.13"},
      {0.375, "0.38"},
      {2.675, "2.67"},  // the double is 2.67499999...
      {1.005, "1.00"},  // the double is 1.00499999...
      {-0.004, "-0.00"},
      {0.004, "0.00"},
      {-0.0, "0.00"},
      {0.0, "0.00"},
      {1234.5, "1234.50"},
      {-148, "-148.00"},
      {3276.4, "3276.40"},
      {-50.1 / 343.9, "-0.15"},
      {13.96875, "13.97"},
      {25.1015625, "25.10"},
      {4294967295.0, "4294967295.00"},
      {0.005, "0.01"},  // the double is 0.005000000000000000104
      {1e20, "100000000000000000000.00"},
      {-1.0 / 16, "-0.06"},  // exactly -0.0625: not a tie at two decimals
      {-0.00625, "-0.01"},
  };
  for (const NumCase& c : cases) EXPECT_EQ(two_decimals_text(c.v, '.'), c.text) << c.v;
  EXPECT_EQ(two_decimals_text(1234.5, ','), "1234,50");
  EXPECT_EQ(two_decimals_text(-0.004, ','), "-0,00");
}

// Every value raw / 16 and raw / 128 (exact binary fractions) against a
// reference computed with integer arithmetic.
TEST(TwoDecimalsText, AgreesWithExactArithmeticOnBinaryFractions) {
  for (int raw = -40000; raw <= 40000; raw += 7) {
    for (int div : {16, 128}) {
      const double v = static_cast<double>(raw) / div;
      // value in 1/div units; cents = round_half_away(raw * 100 / div)
      const long long num = static_cast<long long>(std::llabs(raw)) * 100;
      long long cents = num / div;
      const long long rem = num % div;
      // A remainder of half the divisor or more rounds up. For raw 2 and div 16, num is 200, cents
      // is 12 and rem is 8; 16 >= 16 makes 13, which gives "0.13" for 0.125.
      if (rem * 2 >= div) ++cents;
      std::string expect(raw < 0 ? "-" : "");
      expect += std::to_string(cents / 100);
      // Cents below ten need a leading zero, so 6 cents is written as ".06".
      expect += cents % 100 < 10 ? ".0" : ".";
      expect += std::to_string(cents % 100);
      ASSERT_EQ(two_decimals_text(v, '.'), expect) << raw << "/" << div;
    }
  }
}

// Random doubles against the C library's correctly rounded formatting, which
// only differs on exact ties.
TEST(TwoDecimalsText, AgreesWithPrintfAwayFromTies) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> dist(-1e6, 1e6);
  char buf[64];
  for (int i = 0; i < 200000; ++i) {
    // Dividing by 1 to 5 in turn spreads the values over different magnitudes and fraction
    // patterns.
    const double v = dist(rng) / ((i % 5) + 1);
    std::snprintf(buf, sizeof buf, "%.2f", v);
    std::string expect = buf;
    // The expected text carries a minus sign for every negative value, as two_decimals_text does.
    if (v < 0 && expect[0] != '-') expect = "-" + expect;
    ASSERT_EQ(two_decimals_text(v, '.'), expect) << v;
  }
}

// Bits truncates the value and writes eight binary digits, so 2.5 gives 00000010. TrueFalse gives
// "True" for any nonzero value, even 0.25, and Integer rounds 3.5 half to even as "4".
TEST(DisplayText, EachKind) {
  EXPECT_EQ(display_text(Display::Integer, 3.5, ','), "4");
  EXPECT_EQ(display_text(Display::TwoDecimals, 3.5, ','), "3,50");
  EXPECT_EQ(display_text(Display::Bits, 5, '.'), "00000101");
  EXPECT_EQ(display_text(Display::Bits, 2.5, '.'), "00000010");
  EXPECT_EQ(display_text(Display::TrueFalse, 2, '.'), "True");
  EXPECT_EQ(display_text(Display::TrueFalse, 0, '.'), "False");
  EXPECT_EQ(display_text(Display::TrueFalse, 0.25, '.'), "True");
}

}  // namespace
}  // namespace k2
