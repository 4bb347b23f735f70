// Speed of decoding scenario records through the command table (copied out for the tools, or as
// views for the interpreter), and of compiling sources, against a memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "scenario/records/command_table.h"
#include "toolkit/scenario_compiler.h"

namespace {

// Reads each sample source whole, in binary; a file that does not open gives an empty text,
// because the stream iterators then start at their end.
std::vector<tessel::scc::SourceFile> GameSources() {
  std::vector<tessel::scc::SourceFile> out;
  for (const char* name : {"NewGame", "Common", "Dream"}) {
    std::string path = std::string(TESSEL_SOURCE_DIR) + "/game/scenario/" + name + ".tss";
    std::ifstream in(path, std::ios::binary);
    out.push_back({path, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), ""});
  }
  return out;
}

// The compiled sample files, each without its final zero byte, one after another.
std::vector<uint8_t> GameRecords() {
  tessel::scc::CompileOutput out = tessel::scc::Compile(GameSources(), {});
  std::vector<uint8_t> bytes;
  // end() - 1 drops the last byte of every compiled file, so each one must hold at least that
  // byte.
  for (const auto& f : out.files) bytes.insert(bytes.end(), f.bytes.begin(), f.bytes.end() - 1);
  return bytes;
}

void BM_DecodeRecords(benchmark::State& state) {
  // The records are built once, outside the timed loop.
  const std::vector<uint8_t> bytes = GameRecords();
  size_t fields = 0;
  for (auto _ : state) {
    std::span<const uint8_t> rest(bytes);
    while (!rest.empty()) {
      tessel::DecodeResult r = tessel::DecodeRecord(rest);
      // A length below 2 ends the walk; without it a zero length would leave `rest` unchanged and
      // loop forever.
      if (r.length < 2) break;
      fields += r.record.fields.size();
      rest = rest.subspan(r.length);
    }
    // The running field count keeps the decoding from being optimized away.
    benchmark::DoNotOptimize(fields);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_DecodeRecords);

// The interpreter's decoding: the same records as views into their bytes, without allocation.
void BM_DecodeRecordViews(benchmark::State& state) {
  const std::vector<uint8_t> bytes = GameRecords();
  size_t fields = 0;
  for (auto _ : state) {
    std::span<const uint8_t> rest(bytes);
    while (!rest.empty()) {
      const tessel::RecordViewResult r = tessel::DecodeRecordView(rest);
      if (r.length < 2) break;
      // A failed view is not counted but is still skipped by its length, so decoding goes on after
      // it.
      if (r.ok()) fields += r.record.command->fields.size();
      rest = rest.subspan(r.length);
    }
    benchmark::DoNotOptimize(fields);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_DecodeRecordViews);

void BM_DecodeRecordsMemcpy(benchmark::State& state) {
  const std::vector<uint8_t> bytes = GameRecords();
  std::vector<uint8_t> copy(bytes.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), bytes.data(), bytes.size());
    // Handing over the destination pointer keeps the copy from being dropped.
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_DecodeRecordsMemcpy);

void BM_CompileSources(benchmark::State& state) {
  const auto sources = GameSources();
  size_t size = 0;
  // Throughput is counted in source text bytes, not in compiled bytes.
  for (const auto& s : sources) size += s.text.size();
  // Every iteration compiles all three sources afresh; only the ok flag is kept.
  for (auto _ : state) benchmark::DoNotOptimize(tessel::scc::Compile(sources, {}).ok);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}
BENCHMARK(BM_CompileSources);

void BM_CompileSourcesMemcpy(benchmark::State& state) {
  const auto sources = GameSources();
  std::string all;
  // The concatenated texts give the same byte count as the compile benchmark.
  for (const auto& s : sources) all += s.text;
  std::string copy(all.size(), '\0');
  for (auto _ : state) {
    std::memcpy(copy.data(), all.data(), all.size());
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * all.size()));
}
BENCHMARK(BM_CompileSourcesMemcpy);

}  // namespace
