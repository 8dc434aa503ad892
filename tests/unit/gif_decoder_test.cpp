// GIF decoding: the parse's choices on hand-made streams, and pixel indices
// checked against giflib's gifbuild over the shared test suites and over
// images ImageMagick makes.
#include "widgets/gif_decoder.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "tests/unit/gif_builder.hpp"

namespace fs = std::filesystem;
using namespace gifbuild;
using gif::ParseGif;
using gif::ParseResult;
using gif::Picture;

namespace {

// Runs ParseGif and checks its result with a non-fatal EXPECT. The picture is returned even when
// the result is not Ok, so tests can inspect whatever frames were kept.
Picture Parse(const std::string& bytes, ParseResult expect = ParseResult::Ok) {
  Picture pic;
  EXPECT_EQ(ParseGif(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), pic), expect);
  return pic;
}

// Only empty input and a wrong signature are NotGif. A bare "GIF" or a full header followed at
// once by the trailer parses as Ok with no frames, and LoopCount stays 1 when no NETSCAPE block
// appears.
TEST(GifParse, RejectsWhatIsNotAGif) {
  Parse("", ParseResult::NotGif);
  Parse("GIX89a", ParseResult::NotGif);
  Picture pic = Parse("GIF;");
  EXPECT_TRUE(pic.Frames.empty());
  pic = Parse(Header(4, 4) + ";");
  EXPECT_TRUE(pic.Frames.empty());
  EXPECT_EQ(pic.LoopCount, 1);
}

TEST(GifParse, ControlExtensionAppliesToTheNextImageOnly) {
  const std::vector<int> px = {0, 1, 2, 3};
  // Control(5, 7, true, 3) gives disposal 5, delay 7 and transparent index 3. All of it applies
  // only to the first image; of the two comments, the later one is kept.
  Picture pic = Parse(Header(2, 2) + Control(5, 7, true, 3) + Comment("first") + Comment("second") +
                      Image(0, 0, 2, 2, px) + Image(0, 0, 2, 2, px) + ";");
  ASSERT_EQ(pic.Frames.size(), 2u);
  const gif::TFrame& a = pic.Frames[0];
  EXPECT_EQ(a.Disposal, 2);  // 5 counts as 2
  // The delay field is stored times ten: 7 becomes 70, the same scaling CompareWithGiflib applies
  // to gifbuild's delays.
  EXPECT_EQ(a.Delay, 70);
  EXPECT_TRUE(a.Transparent);
  EXPECT_EQ(a.Comment, "second");
  // Pixels are row-major, so (1,1) is px[1 * 2 + 1] = 3, the transparent index. (0,0) holds index
  // 0 and stays opaque.
  EXPECT_TRUE(a.IsTransparentAt(1, 1));
  EXPECT_FALSE(a.IsTransparentAt(0, 0));
  const gif::TFrame& b = pic.Frames[1];
  EXPECT_EQ(b.Disposal, 0);
  EXPECT_EQ(b.Delay, 0);
  EXPECT_FALSE(b.Transparent);
  EXPECT_EQ(b.Comment, "");
  EXPECT_TRUE(pic.HasTransparency);
}

TEST(GifParse, LoopCountAndScreenGrowth) {
  // The image spans 10 + 100 = 110 columns, so the screen widens to 110. Its bottom edge, 5 + 1 =
  // 6, fits within the header's height of 10, so the height stays 10.
  Picture pic =
      Parse(Header(50, 10) + Netscape(0) + Image(10, 5, 100, 1, std::vector<int>(100, 1)) + ";");
  EXPECT_EQ(pic.LoopCount, 0);
  EXPECT_EQ(pic.ScreenWidth, 110);
  EXPECT_EQ(pic.ScreenHeight, 10);
  pic = Parse(Header(2, 2) + Netscape(3) + ";");
  EXPECT_EQ(pic.LoopCount, 3);
}

TEST(GifParse, InterlacedRowsAndMissingPixels) {
  // Three rows: pass 1 fills row 0, pass 3 row 2, pass 4 row 1.
  Picture pic = Parse(Header(1, 3) + Image(0, 0, 1, 3, {1, 2, 3}, true) + ";");
  ASSERT_EQ(pic.Frames.size(), 1u);
  EXPECT_EQ(pic.Frames[0].Pixel(0, 0), 1);
  EXPECT_EQ(pic.Frames[0].Pixel(0, 2), 2);
  EXPECT_EQ(pic.Frames[0].Pixel(0, 1), 3);
  // Pixels the data never reaches stay 0 and opaque, even with index 0
  // transparent.
  pic = Parse(Header(2, 2) + Control(0, 0, true, 0) + Image(0, 0, 2, 2, {0, 1}) + ";");
  EXPECT_TRUE(pic.Frames[0].IsTransparentAt(0, 0));
  EXPECT_EQ(pic.Frames[0].Pixel(1, 1), 0);
  EXPECT_FALSE(pic.Frames[0].IsTransparentAt(1, 1));
}

TEST(GifParse, UnknownBlocksEndTheParseKeepingFrames) {
  const std::string img = Image(0, 0, 1, 1, {2});
  // Label 0x77 after the extension introducer is unknown, so parsing stops after the first image.
  // The result is still Ok, because Parse is called with its default expectation.
  Picture pic = Parse(Header(1, 1) + img + "\x21\x77\x00" + img + ";");
  EXPECT_EQ(pic.Frames.size(), 1u);
  // 0x99 introduces no block at all, and it also ends the parse with the frame already decoded.
  pic = Parse(Header(1, 1) + img + "\x99" + img);
  EXPECT_EQ(pic.Frames.size(), 1u);
  std::string many = Header(1, 1);
  for (int i = 0; i < 300; ++i) many += img;
  // Of 300 images, only the first 256 become frames.
  EXPECT_EQ(Parse(many + ";").Frames.size(), 256u);
}

TEST(GifParse, EveryTruncationIsSafe) {
  const std::string full = Header(8, 8) + Netscape(2) + Comment("c") + Control(1, 5, true, 1) +
                           Image(0, 0, 8, 8, std::vector<int>(64, 1), true) +
                           Image(2, 2, 4, 4, std::vector<int>(16, 2)) + ";";
  const size_t frames = Parse(full).Frames.size();
  // Every prefix length is fed to the decoder and its result code is ignored. The only check is
  // that a cut stream never yields more frames than the whole one.
  for (size_t n = 0; n < full.size(); ++n) {
    Picture pic;
    ParseGif(reinterpret_cast<const uint8_t*>(full.data()), n, pic);
    EXPECT_LE(pic.Frames.size(), frames);
  }
}

TEST(GifParse, ProgressReportsRowsOfLargeImagesAndCanCancel) {
  const std::string big =
      Header(400, 300) + Image(0, 0, 400, 300, std::vector<int>(120000, 1)) + ";";
  std::vector<int32_t> reports;
  Picture pic;
  auto keep = [&](int32_t done, int32_t total, int32_t pct) {
    EXPECT_LE(done, total);
    // The percentage is done/total rounded half up in 64 bits. For example, done 1 and total 3
    // gives (100 + 1) / 3 = 33.
    EXPECT_EQ(pct, static_cast<int32_t>((int64_t{done} * 100 + total / 2) / total));
    reports.push_back(done);
    return true;
  };
  ASSERT_EQ(ParseGif(reinterpret_cast<const uint8_t*>(big.data()), big.size(), pic, keep),
            ParseResult::Ok);
  // Rows 0, 32, ..., 288 (10 reports) plus one per block and one at the end.
  EXPECT_EQ(reports.size(), 10u + 3u);
  int calls = 0;
  // The callback returns false on its third call, and that alone turns the parse result into
  // Cancelled.
  auto stop = [&](int32_t, int32_t, int32_t) { return ++calls < 3; };
  EXPECT_EQ(ParseGif(reinterpret_cast<const uint8_t*>(big.data()), big.size(), pic, stop),
            ParseResult::Cancelled);
}

// --- Cross-check against giflib's decoder ----------------------------------

struct Reference {
  int left = 0, top = 0, width = 0, height = 0;
  // -1 means gifbuild printed no transparent index. It matches the -1 the comparison substitutes
  // for frames that are not transparent.
  int transparent = -1;
  // Kept in gifbuild's units; the comparison multiplies it by 10.
  int delay = 0;
  // Row-major colour indices. A character found in no colour map becomes -1.
  std::vector<int> pixels;
};

// Runs gifbuild -d and reads back its images' fields and colour indices.
bool GifbuildDump(const std::string& path, std::vector<Reference>& images, int& loop) {
  // The path is placed in single quotes inside the shell command, and gifbuild's error output is
  // discarded.
  FILE* p = popen(("gifbuild -d '" + path + "' 2>/dev/null").c_str(), "r");
  if (!p) return false;
  std::string text;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
  // A nonzero exit status from gifbuild returns false, which the caller reads as giflib refusing
  // the file.
  if (pclose(p) != 0) return false;
  std::istringstream in(text);
  std::string line;
  // map points at whichever colour map gifbuild is listing at the moment, and each "rgb" line
  // appends that entry's character to it.
  std::vector<std::string> screenMap, imageMap, *map = &screenMap;
  Reference pending;
  loop = 1;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    std::string a, b;
    ls >> a >> b;
    if (a == "screen" && b == "map") map = &screenMap;
    if (a == "image" && b == "map") map = &imageMap;
    if (a == "rgb") {
      std::string r, g, bl, is, ch;
      // The line is read again from the start because the character is its sixth token, after
      // "rgb", the three components and "is".
      std::istringstream(line) >> a >> r >> g >> bl >> is >> ch;
      map->push_back(ch);
    }
    if (a == "netscape" && b == "loop") ls >> loop;
    if (a == "delay") pending.delay = std::stoi(b);
    if (a == "transparent" && b == "index") ls >> pending.transparent;
    // "image #" opens a new image. The delay and transparency gathered from the lines before it
    // become that image's record. The local map is cleared so the image falls back to the screen
    // map unless it lists its own.
    if (a == "image" && b == "#") {
      images.push_back(pending);
      pending = Reference{};
      imageMap.clear();
    }
    // Left and top follow the "image #" line, so they belong to the record just pushed.
    if (a == "image" && b == "left") ls >> images.back().left;
    if (a == "image" && b == "top") ls >> images.back().top;
    // The line reads "width by height", optionally followed by "hex". Exactly height rows follow
    // it. In hex form each pixel is two hex digits; otherwise each pixel is one character looked
    // up in the map, and if the character occurs more than once the last match wins.
    if (a == "image" && b == "bits") {
      Reference& img = images.back();
      std::string by, hex;
      ls >> img.width >> by >> img.height >> hex;
      const std::vector<std::string>& m = imageMap.empty() ? screenMap : imageMap;
      for (int y = 0; y < img.height && std::getline(in, line); ++y) {
        for (size_t i = 0; i < line.size();) {
          if (hex == "hex") {
            img.pixels.push_back(std::stoi(line.substr(i, 2), nullptr, 16));
            i += 2;
          } else {
            int idx = -1;
            for (size_t k = 0; k < m.size(); ++k)
              if (m[k] == line.substr(i, 1)) idx = static_cast<int>(k);
            img.pixels.push_back(idx);
            i += 1;
          }
        }
      }
    }
  }
  return true;
}

void CompareWithGiflib(const std::string& path) {
  SCOPED_TRACE(path);
  std::ifstream f(path, std::ios::binary);
  const std::string bytes(std::istreambuf_iterator<char>(f), {});
  Picture pic;
  // The decoder runs before gifbuild does, so every file is parsed even when giflib refuses it.
  const ParseResult result =
      ParseGif(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), pic);
  std::vector<Reference> ref;
  int loop = 1;
  if (!GifbuildDump(path, ref, loop)) return;  // giflib refuses it: only safety counts
  ASSERT_EQ(result, ParseResult::Ok);
  EXPECT_EQ(pic.LoopCount, loop);
  ASSERT_EQ(pic.Frames.size(), ref.size());
  for (size_t i = 0; i < ref.size(); ++i) {
    SCOPED_TRACE("image " + std::to_string(i + 1));
    const gif::TFrame& fr = pic.Frames[i];
    EXPECT_EQ(fr.Left, ref[i].left);
    EXPECT_EQ(fr.Top, ref[i].top);
    ASSERT_EQ(fr.Width, ref[i].width);
    ASSERT_EQ(fr.Height, ref[i].height);
    EXPECT_EQ(fr.Delay, ref[i].delay * 10);
    // Both sides are -1 when a frame has no transparent index.
    EXPECT_EQ(fr.Transparent ? fr.TransparentIndex : -1, ref[i].transparent);
    // gifbuild prints indices outside the colour map without a mapping
    // (-1 here); those pixels are not compared.
    std::vector<int> ours;
    for (int y = 0; y < fr.Height; ++y)
      for (int x = 0; x < fr.Width; ++x)
        ours.push_back(ref[i].pixels.size() > ours.size() && ref[i].pixels[ours.size()] < 0
                           ? -1
                           : fr.Pixel(x, y));
    EXPECT_EQ(ours, ref[i].pixels);
  }
}

std::vector<std::string> GifsUnder(const std::string& dir) {
  std::vector<std::string> files;
  if (!fs::exists(dir)) return files;
  // The search is recursive. Sorting gives a fixed order, so failures read the same from one run
  // to the next.
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.path().extension() == ".gif") files.push_back(e.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

// Where this decoder stops on purpose and giflib reads on: an unknown
// extension label ends the parse, and a NETSCAPE block is always taken as 19
// bytes, so a longer one (the buffering sub-block) ends it too.
const char* const kStopsEarly[] = {"unknown-extension.gif", "loop-buffer.gif",
                                   "loop-buffer_max.gif"};

TEST(GifVsGiflib, SharedTestSuites) {
  const auto files = GifsUnder(GIF_TESTDATA_DIR);
  // GIF_TESTDATA_DIR must hold more than 50 GIFs, so a missing checkout fails the test instead of
  // passing with nothing to compare.
  ASSERT_GT(files.size(), 50u) << "test data missing: " << GIF_TESTDATA_DIR;
  int compared = 0;
  for (const std::string& file : files) {
    const std::string name = fs::path(file).filename().string();
    if (std::find(std::begin(kStopsEarly), std::end(kStopsEarly), name) != std::end(kStopsEarly)) {
      std::ifstream f(file, std::ios::binary);
      const std::string bytes(std::istreambuf_iterator<char>(f), {});
      // For these files the parse must stop before decoding any image, so no frames are kept.
      EXPECT_TRUE(Parse(bytes).Frames.empty()) << name;
      continue;
    }
    CompareWithGiflib(file);
    ++compared;
  }
  EXPECT_GT(compared, 80);
}

TEST(GifVsGiflib, ImagesImageMagickMakes) {
  // The process id keeps the folders of concurrent runs apart.
  const fs::path dir = fs::temp_directory_path() / ("gif-made-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string d = dir.string();
  const char* recipes[] = {
      "-size 97x61 -seed 4 plasma:fractal -colors 200 %s/plasma.gif",
      "-size 64x48 -seed 5 plasma:fractal -colors 16 -interlace GIF %s/interlaced.gif",
      "-size 40x30 -seed 6 plasma:fractal -colors 6 -transparent-color white -fuzz 30%% "
      "-transparent '#808080' %s/transparent.gif",
      "-delay 20 -size 30x20 xc:red -size 30x20 xc:blue -page +5+5 -size 10x10 xc:green "
      "-loop 3 %s/frames.gif",
      "-size 300x200 -seed 7 plasma:fractal -colors 256 %s/large.gif",
  };
  for (const char* recipe : recipes) {
    char cmd[512];
    // Each recipe is the snprintf format, with %s replaced by the folder. That is why the fuzz
    // amount is written 30%%, which reaches convert as 30%.
    std::snprintf(cmd, sizeof cmd, (std::string("convert ") + recipe).c_str(), d.c_str());
    ASSERT_EQ(std::system(cmd), 0) << cmd;
  }
  // Local colour tables: frames of different palettes, kept apart.
  ASSERT_EQ(std::system(("convert -size 20x20 xc:red -size 20x20 gradient:blue-yellow +map " + d +
                         "/local.gif")
                            .c_str()),
            0);
  for (const std::string& file : GifsUnder(d)) CompareWithGiflib(file);
  // Cut copies of a made image must still parse safely.
  std::ifstream f(d + "/interlaced.gif", std::ios::binary);
  const std::string bytes(std::istreambuf_iterator<char>(f), {});
  // Only every seventh prefix length is tried. The results are not checked; each cut copy only has
  // to parse without harm.
  for (size_t n = 0; n < bytes.size(); n += 7) {
    Picture pic;
    ParseGif(reinterpret_cast<const uint8_t*>(bytes.data()), n, pic);
  }
  fs::remove_all(dir);
}

}  // namespace
