// SPDX-License-Identifier: GPL-3.0-or-later
// In-process speed of the readers, the CSV export and the record view on a
// generated 10000-frame OBC B pass.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/readers.h"
#include "core/session.h"
#include "profiles/obc/obc_profiles.h"

namespace {

// Runs the sample generator once per format and keeps the file's bytes.
const std::string& pass_file(const std::string& format) {
  static std::string text, kiss;
  std::string& data = format == "text" ? text : kiss;
  if (data.empty()) {
    const auto path = std::filesystem::temp_directory_path() / ("k2_bench_pass." + format);
    const std::string cmd = std::string("\"") + K2_GEN_SAMPLES + "\" --program obcb --format " +
                            format + " --frames 10000 --out \"" + path.string() + "\"";
    if (std::system(cmd.c_str()) != 0) {
      std::fprintf(stderr, "could not run the generator\n");
      std::exit(1);
    }
    std::ifstream in(path, std::ios::binary);
    data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
  }
  return data;
}

// One reader on the whole file, decoding included.
void run_reader(benchmark::State& state, void (*parse)(k2::Session&, std::string_view),
                const char* format) {
  const std::string& data = pass_file(format);
  k2::Session s(k2::obc::obcb_profile());
  for (auto _ : state) {
    s.reset();
    parse(s, data);
    benchmark::DoNotOptimize(s.store().count());
  }
  state.counters["records"] = s.store().count();
  state.counters["file_bytes"] = static_cast<double>(data.size());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}

void BM_TextReader(benchmark::State& state) {
  run_reader(state, k2::parse_debug_print, "text");
}
BENCHMARK(BM_TextReader)->Unit(benchmark::kMillisecond);

void BM_KissReader(benchmark::State& state) {
  run_reader(state, k2::parse_kiss, "kiss");
}
BENCHMARK(BM_KissReader)->Unit(benchmark::kMillisecond);

// A whole batch of one file from the disk (the page cache): opening it as a
// regular file, reading it in pieces, decoding and the closing steps.
void load_from_file(benchmark::State& state, const char* format, k2::InputKind kind) {
  const auto dir = std::filesystem::temp_directory_path() / "k2_bench_load";
  std::filesystem::create_directories(dir);
  const std::string input = (dir / (std::string("pass.") + format)).string();
  { std::ofstream(input, std::ios::binary) << pass_file(format); }
  k2::Session s(k2::obc::obcb_profile());
  for (auto _ : state) {
    s.begin_open();
    benchmark::DoNotOptimize(s.load_batch({{input, kind}}).completed);
  }
  state.counters["records"] = s.store().count();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * pass_file(format).size()));
  std::filesystem::remove_all(dir);
}

void BM_LoadTextFile(benchmark::State& state) {
  load_from_file(state, "text", k2::InputKind::Text);
}
BENCHMARK(BM_LoadTextFile)->Unit(benchmark::kMillisecond);

void BM_LoadKissFile(benchmark::State& state) {
  load_from_file(state, "kiss", k2::InputKind::Kiss);
}
BENCHMARK(BM_LoadKissFile)->Unit(benchmark::kMillisecond);

void BM_CsvExport(benchmark::State& state) {
  k2::Session s(k2::obc::obcb_profile());
  k2::parse_kiss(s, pass_file("kiss"));
  s.closing_steps();
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string csv = s.csv_text();
    bytes = csv.size();
    benchmark::DoNotOptimize(csv.data());
  }
  state.counters["records"] = s.store().count();
  state.counters["csv_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_CsvExport)->Unit(benchmark::kMillisecond);

void BM_CsvExportToFile(benchmark::State& state) {
  k2::Session s(k2::obc::obcb_profile());
  const auto dir = std::filesystem::temp_directory_path() / "k2_bench_out";
  std::filesystem::create_directories(dir);
  const std::string input = (dir / "pass.kss").string();
  { std::ofstream(input, std::ios::binary) << pass_file("kiss"); }
  s.load_batch({{input, k2::InputKind::Kiss}});
  for (auto _ : state) benchmark::DoNotOptimize(s.write_csv());
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_CsvExportToFile)->Unit(benchmark::kMillisecond);

void BM_RecordView(benchmark::State& state) {
  k2::Session s(k2::obc::obcb_profile());
  k2::parse_kiss(s, pass_file("kiss"));
  s.closing_steps();
  int n = 1;
  for (auto _ : state) {
    s.show_record(n);
    n = n % s.store().count() + 1;
    benchmark::DoNotOptimize(s.value_texts().data());
  }
}
BENCHMARK(BM_RecordView)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
