// SPDX-License-Identifier: GPL-3.0-or-later
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  k2::Session s(k2::fuzz::pick_profile(data[0]), k2::fuzz::kCapacity);
  s.set_decimal((data[0] & 4) ? ',' : '.');
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  k2::parse_debug_print(s, text);
  k2::fuzz::after_read(s);
  // A second file in the same batch starts from what the first one left.
  k2::parse_debug_print(s, text.substr(text.size() / 2));
  k2::fuzz::after_read(s);
  return 0;
}
