// SPDX-License-Identifier: GPL-3.0-or-later
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  k2::Session s(k2::fuzz::pick_profile(data[0]), k2::fuzz::kCapacity);
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  // Fed in two pieces at a point the input chooses, as the file reader's
  // chunks would split it.
  const std::size_t cut = size > 2 ? data[1] % (bytes.size() + 1) : 0;
  k2::KissReader r(s);
  r.feed(bytes.substr(0, cut));
  r.feed(bytes.substr(cut));
  r.finish();
  k2::fuzz::after_read(s);
  return 0;
}
