// Speed of the GIF decoder against giflib's DGifSlurp on the same files, in
// one run. Usage: gif_bench FILE... [benchmark flags]
#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "widgets/gif_decoder.hpp"

namespace {

// The read position within one in-memory GIF, handed to giflib as UserData so that ReadMemory can
// serve the bytes as a file would.
struct Memory {
  const std::vector<uint8_t>* data;
  size_t pos;
};

// Copies at most n bytes from the current position, advances it and returns the count: with 10
// bytes left and n of 16, it copies and returns 10.
int ReadMemory(GifFileType* gif, GifByteType* buf, int n) {
  auto* m = static_cast<Memory*>(gif->UserData);
  const size_t left = m->data->size() - m->pos;
  const size_t take = static_cast<size_t>(n) < left ? static_cast<size_t>(n) : left;
  std::memcpy(buf, m->data->data() + m->pos, take);
  m->pos += take;
  return static_cast<int>(take);
}

void Ours(benchmark::State& state, const std::vector<uint8_t>* data, size_t pixels) {
  for (auto _ : state) {
    // A fresh Picture each iteration, so allocating the frames is timed along with decoding them.
    gif::Picture pic;
    benchmark::DoNotOptimize(gif::ParseGif(data->data(), data->size(), pic));
    benchmark::DoNotOptimize(pic.Frames.data());
  }
  // pixels per iteration, times the iteration count, over the elapsed time gives a rate that both
  // decoders share, since main passes them the same pixels.
  state.counters["Mpixel/s"] = benchmark::Counter(static_cast<double>(pixels),
                                                  benchmark::Counter::kIsIterationInvariantRate);
}

void Giflib(benchmark::State& state, const std::vector<uint8_t>* data, size_t pixels) {
  for (auto _ : state) {
    // Opened, slurped and closed inside the loop, so building and freeing giflib's state are timed
    // as ours are.
    Memory m{data, 0};
    int err = 0;
    GifFileType* gif = DGifOpen(&m, ReadMemory, &err);
    if (!gif || DGifSlurp(gif) != GIF_OK) state.SkipWithError("giflib failed");
    benchmark::DoNotOptimize(gif);
    DGifCloseFile(gif, &err);
  }
  state.counters["Mpixel/s"] = benchmark::Counter(static_cast<double>(pixels),
                                                  benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  static std::vector<std::vector<uint8_t>> files;
  // Reserved so that emplace_back never reallocates: each registered benchmark keeps a pointer to
  // its file's vector until RunSpecifiedBenchmarks returns.
  files.reserve(static_cast<size_t>(argc));
  for (int i = 1; i < argc; ++i) {
    std::ifstream f(argv[i], std::ios::binary);
    files.emplace_back(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    gif::Picture pic;
    // Each file is parsed once before any timing; one that fails ends the run before anything is
    // registered for it.
    if (gif::ParseGif(files.back().data(), files.back().size(), pic) != gif::ParseResult::Ok) {
      std::fprintf(stderr, "%s does not parse\n", argv[i]);
      return 1;
    }
    size_t pixels = 0;
    for (const auto& fr : pic.Frames) pixels += static_cast<size_t>(fr.Width) * fr.Height;
    // The part after the last '/': "img/a.gif" gives "a.gif", and with no '/' rfind's npos plus
    // one wraps to 0, keeping the whole argument.
    const std::string name = std::string(argv[i]).substr(std::string(argv[i]).rfind('/') + 1);
    std::printf("%s: %zu frames, %zu pixels, %zu bytes\n", name.c_str(), pic.Frames.size(), pixels,
                files.back().size());
    benchmark::RegisterBenchmark(("ours/" + name).c_str(), Ours, &files.back(), pixels)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("giflib/" + name).c_str(), Giflib, &files.back(), pixels)
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
