// GIF parsing and LZW decoding.
#include "widgets/gif_decoder.hpp"

#include <cstring>
#include <memory>

namespace gif {
namespace {

// Reader is a cursor over the caller's bytes. Callers test Has before reading. U16 reads a
// little-endian pair, so the bytes 0x40 0x01 give 320.
struct Reader {
  const uint8_t* p;
  size_t size;
  size_t pos;
  // Written as size - pos so that n is never added to pos.
  bool Has(size_t n) const { return size - pos >= n; }
  uint16_t U16(size_t at) const { return static_cast<uint16_t>(p[at] | p[at + 1] << 8); }
};

// Moves past sub-blocks up to and including the zero-length terminator.
// False when the data ends first (the position is then at the end).
bool SkipSubBlocks(Reader& r) {
  // Each sub-block is one length byte followed by that many bytes. A length byte of zero ends the
  // sequence.
  while (r.Has(1)) {
    const uint8_t n = r.p[r.pos++];
    if (n == 0) return true;
    // A length that runs past the data stops the walk. The position then moves to the end, so the
    // parser's loop stops too.
    if (!r.Has(n)) break;
    r.pos += n;
  }
  r.pos = r.size;
  return false;
}

// Rows in the order the data fills them: straight, or the four interlace
// passes (0, 4, 2, 1 stepping 8, 8, 4, 2).
std::vector<int> RowOrder(int height, bool interlaced) {
  std::vector<int> rows;
  rows.reserve(static_cast<size_t>(height));
  if (!interlaced) {
    for (int y = 0; y < height; ++y) rows.push_back(y);
    return rows;
  }
  // With interlace, height 10 gives the order 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
  static const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (int y = start[pass]; y < height; y += step[pass]) rows.push_back(y);
  return rows;
}

// Follows the decoder's output through the rows in data order. nextRowEnd is the pixel count at
// which the current row is complete, rowsDone counts the finished rows, and cancelled latches once
// the progress function returns false. The figures reported are the reader's byte positions, not
// pixel counts.
struct RowReporter {
  const ProgressFn* progress;
  const Reader* reader;
  const std::vector<int>* rows;
  int width;
  int every;
  size_t nextRowEnd;
  size_t rowsDone;
  bool cancelled;

  // Reports at the end of each row whose number is a multiple of `every`.
  void Advance(size_t written) {
    // One call may finish several rows, because a long string can cover more than a row's width.
    while (!cancelled && rowsDone < rows->size() && written >= nextRowEnd) {
      const int row = (*rows)[rowsDone++];
      nextRowEnd += static_cast<size_t>(width);
      // The test uses the image row number, not the data-order index. With every 64, only rows 0,
      // 64, 128 and so on report.
      if (row % every) continue;
      const int32_t done = static_cast<int32_t>(reader->pos),
                    total = static_cast<int32_t>(reader->size);
      // Rounds to the nearest percent: 1 byte of 3 gives (100 + 1) / 3 = 33. A total of zero gives
      // 0.
      const int32_t pct =
          total ? static_cast<int32_t>((int64_t{done} * 100 + total / 2) / total) : 0;
      if (!(*progress)(done, total, pct)) cancelled = true;
    }
  }
};

// Decodes one image's LZW data into `out` (total pixels, in data order).
// Returns how many pixels were written; sets `ended` when the data ran out.
size_t DecodeLzw(Reader& r, uint8_t* out, size_t total, bool& ended, RowReporter* report) {
  ended = false;
  if (!r.Has(1)) {
    ended = true;
    return 0;
  }
  // The first byte is the minimum code size s. With s = 2, clear is 4, the end code is 5, the
  // first new entry is 6, and codes start 3 bits wide.
  const int s = r.p[r.pos++];
  if (s > 11) {  // no room for such codes in a 4096-entry table
    ended = !SkipSubBlocks(r);
    return 0;
  }
  const int clear = 1 << s, eoi = clear + 1;
  int width = s + 1, next = clear + 2;
  // Each table entry is a string already in the output: where, how long.
  auto start = std::make_unique<uint32_t[]>(4096);
  auto length = std::make_unique<uint16_t[]>(4096);
  bool havePrev = false;
  size_t prevStart = 0, prevLen = 0;
  size_t o = 0;

  // Bytes enter above the bits already held, and codes are taken from the low end, least
  // significant bit first. A code may span a sub-block boundary because block lengths are read
  // only as each block is reached.
  uint32_t acc = 0;
  int nbits = 0;
  size_t blockLeft = 0;
  bool blocksDone = false;  // the zero-length terminator was read
  for (;;) {
    while (nbits < width) {
      while (blockLeft == 0 && !blocksDone) {
        if (!r.Has(1)) {
          ended = true;
          return o;
        }
        blockLeft = r.p[r.pos++];
        if (blockLeft == 0) blocksDone = true;
      }
      if (blocksDone) return o;  // bits ran out at the terminator
      if (!r.Has(1)) {
        ended = true;
        return o;
      }
      acc |= uint32_t{r.p[r.pos++]} << nbits;
      nbits += 8;
      --blockLeft;
    }
    // Masks off width bits. With width 3 the mask is 7.
    const int code = static_cast<int>(acc & ((1u << width) - 1));
    acc >>= width;
    nbits -= width;

    // Resets the width and the table. Clearing havePrev makes the next code a literal and stops it
    // from adding an entry.
    if (code == clear) {
      width = s + 1;
      next = clear + 2;
      havePrev = false;
      continue;
    }
    // Skips the rest of the current block and any further sub-blocks, so that the reader stands at
    // the next block. ended is set if the data ran out while doing so.
    if (code == eoi) {
      if (!blocksDone) {
        if (!r.Has(blockLeft)) {
          r.pos = r.size;
          ended = true;
          return o;
        }
        r.pos += blockLeft;
        ended = !SkipSubBlocks(r);
      }
      return o;
    }
    if (o >= total) continue;  // the image is full: codes are read and dropped

    const size_t at = o;
    size_t len;
    if (!havePrev || code < clear) {
      // After a clear, and for single-pixel codes: the code is the pixel.
      out[o] = static_cast<uint8_t>(code);
      len = 1;
    } else if (code < next) {
      len = length[code];
      // The copy is clipped to the room left in out. len keeps the full length, so the table entry
      // and prevLen stay right.
      const size_t n = len < total - o ? len : total - o;
      std::memcpy(out + o, out + start[code], n);
    } else {
      // Not yet in the table: the previous string and its first pixel.
      len = prevLen + 1;
      // A code not yet in the table: with the previous string AB, it writes A B A.
      const size_t n = prevLen < total - o ? prevLen : total - o;
      std::memcpy(out + o, out + prevStart, n);
      if (prevLen < total - o) out[o + prevLen] = out[prevStart];
    }
    // The previous string was written directly before at, so start prevStart with length prevLen +
    // 1 covers that string plus the first pixel of this one. Once 4096 entries exist, nothing more
    // is added and codes stay 12 bits wide.
    if (havePrev && next < 4096) {
      start[next] = static_cast<uint32_t>(prevStart);
      length[next] = static_cast<uint16_t>(prevLen + 1);
      // Width 3 grows to 4 when next reaches 8. It never exceeds 12.
      if (++next >= (1 << width) && width < 12) ++width;
    }
    havePrev = true;
    prevStart = at;
    prevLen = len;
    // o stops at total, and from then on the check above drops every code.
    o = len < total - o ? o + len : total;
    if (report) {
      report->Advance(o);
      // On cancel, the pixels so far are returned and the reader is left inside the image data.
      if (report->cancelled) return o;
    }
  }
}

// Walks the blocks once. The graphic control bytes and the comment carry over from extensions to
// the next image, which consumes them and resets them. pixelsSoFar sums the frame areas so that
// the total work is capped.
struct Parser {
  Parser(Reader reader, Picture& picture, const ProgressFn& fn)
      : r(reader), pic(picture), progress(fn) {}
  Reader r;
  Picture& pic;
  const ProgressFn& progress;
  // These are the 6 bytes after the introducer and the label: block size, flags, delay (2 bytes,
  // in hundredths of a second), transparent index and terminator. All zero means disposal 0, no
  // delay and no transparency.
  uint8_t control[6] = {};
  std::string comment;
  bool cancelled = false;
  uint64_t pixelsSoFar = 0;

  void Report() {
    if (!progress || cancelled) return;
    const int32_t done = static_cast<int32_t>(r.pos), total = static_cast<int32_t>(r.size);
    const int32_t pct = total ? static_cast<int32_t>((int64_t{done} * 100 + total / 2) / total) : 0;
    if (!progress(done, total, pct)) cancelled = true;
  }

  // One extension; false when the parse must end here.
  bool Extension() {
    // pos is at the 0x21 introducer; the label follows it.
    if (!r.Has(2)) return false;
    const uint8_t label = r.p[r.pos + 1];
    switch (label) {
      case 0xF9:  // graphic control: always 8 bytes from the introducer
        // Fixed at 8 bytes: introducer, label and the 6 control bytes. The stated block size is
        // not read.
        if (!r.Has(8)) return false;
        std::memcpy(control, r.p + r.pos + 2, 6);
        r.pos += 8;
        return true;
      case 0xFE: {  // comment: replaces what was pending
        r.pos += 2;
        std::string text;
        while (r.Has(1)) {
          const uint8_t n = r.p[r.pos++];
          if (n == 0) {
            // Only a comment that reaches its terminator replaces the pending one.
            comment = text;
            return true;
          }
          if (!r.Has(n)) break;
          text.append(reinterpret_cast<const char*>(r.p + r.pos), n);
          r.pos += n;
        }
        r.pos = r.size;
        return false;
      }
      case 0xFF:
        // Introducer, label, size byte, the 11-byte name, sub-block length, sub-block id, the
        // 16-bit loop count at pos+16, and the terminator: 19 bytes. Any other application block
        // falls through and is skipped.
        if (r.Has(19) && std::memcmp(r.p + r.pos + 3, "NETSCAPE2.0", 11) == 0) {
          pic.LoopCount = r.U16(r.pos + 16);
          r.pos += 19;
          return true;
        }
        [[fallthrough]];
      case 0x01: {  // skipped: first block, then sub-blocks to the terminator
        r.pos += 2;
        if (!r.Has(1)) return false;
        const uint8_t n = r.p[r.pos++];
        if (!r.Has(n)) return false;
        r.pos += n;
        return SkipSubBlocks(r);
      }
      // An unknown label ends the parse, and the frames found so far are kept.
      default:
        return false;
    }
  }

  // One image; false when the parse must end here.
  bool Image() {
    // The descriptor is the separator, then left, top, width and height as 16-bit values, then the
    // flags: 10 bytes.
    if (!r.Has(10)) return false;
    TFrame f;
    f.Left = r.U16(r.pos + 1);
    f.Top = r.U16(r.pos + 3);
    f.Width = r.U16(r.pos + 5);
    f.Height = r.U16(r.pos + 7);
    const uint8_t packed = r.p[r.pos + 9];
    r.pos += 10;
    if (packed & 0x80) {
      f.HasLocalColorTable = true;
      f.ColorBits = (packed & 7) + 1;
      // Three bytes per entry, with 2^bits entries. Bits 8 gives 768 bytes, the size of
      // ColorTable.
      const size_t bytes = 3u << f.ColorBits;
      if (!r.Has(bytes)) return false;
      std::memcpy(f.ColorTable.data(), r.p + r.pos, bytes);
      r.pos += bytes;
    } else {
      // ColorBits stays 0 here.
      f.ColorTable = pic.GlobalColorTable;
    }
    // Uses the global bits as they stand when this image is read.
    f.Colors = 1 << (f.HasLocalColorTable ? f.ColorBits : pic.GlobalColorBits);
    f.Interlaced = packed & 0x40;
    const int disposal = (control[1] >> 2) & 7;
    // Disposals 0, 1 and 3 are kept; 2 and 4 to 7 become 2. The delay in hundredths becomes
    // milliseconds, so 5 gives 50.
    f.Disposal = static_cast<uint8_t>(disposal <= 1 || disposal == 3 ? disposal : 2);
    f.Delay = 10 * (control[2] | control[3] << 8);
    f.Transparent = control[1] & 1;
    f.TransparentIndex = control[4];

    const uint64_t area = uint64_t(f.Width) * f.Height;
    pixelsSoFar += area;
    // Checked before anything is allocated. The running total allows at most four maximum-size
    // frames in all.
    if (area > kMaxFramePixels || pixelsSoFar > 4 * kMaxFramePixels) return false;
    const size_t w = static_cast<size_t>(f.Width), h = static_cast<size_t>(f.Height);
    // Pixels the data never reaches stay index 0 and opaque.
    f.Pixels.assign(static_cast<size_t>(f.RowBytes()) * h, 0);
    if (f.Transparent) f.Mask.assign(static_cast<size_t>(f.MaskRowBytes()) * h, 0);

    std::vector<uint8_t> linear(w * h);
    const std::vector<int> rows = RowOrder(f.Height, f.Interlaced);
    // Reports every 64 rows up to width 320, otherwise every 32. The first row ends after w
    // pixels. Rows are reported only for frames over 100000 pixels.
    RowReporter reporter{&progress, &r, &rows, f.Width, f.Width <= 320 ? 64 : 32, w, 0, false};
    const bool reportRows = progress && area > 100000;
    bool ended = false;
    const size_t written =
        DecodeLzw(r, linear.data(), linear.size(), ended, reportRows ? &reporter : nullptr);
    // A cancel during an image still keeps the partly decoded frame.
    if (reporter.cancelled) cancelled = true;

    // k is the data-order index and rows[k] is its place in the image. Mask bits are set only for
    // written pixels: with w 10 and 25 pixels written, row k 2 gets 5 pixels and row k 3 gets
    // none.
    for (size_t k = 0; k < h && w; ++k) {
      const size_t y = static_cast<size_t>(rows[k]);
      std::memcpy(f.Pixels.data() + y * f.RowBytes(), linear.data() + k * w, w);
      if (!f.Transparent) continue;
      const size_t limit = written > k * w ? std::min(w, written - k * w) : 0;
      uint8_t* mask = f.Mask.data() + y * f.MaskRowBytes();
      for (size_t x = 0; x < limit; ++x)
        if (linear[k * w + x] == f.TransparentIndex)
          mask[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
    // Grows to the largest local table seen, which enlarges Colors for later frames that use the
    // global table.
    pic.GlobalColorBits = std::max(pic.GlobalColorBits, f.ColorBits);
    pic.HasTransparency = pic.HasTransparency || f.Transparent;
    // Clearing the comment and control bytes makes each apply to one image only.
    f.Comment = comment;
    comment.clear();
    std::memset(control, 0, sizeof control);
    pic.Frames.push_back(std::move(f));
    // A frame whose data ran out is kept, but the parse stops after it.
    return !ended;
  }

  ParseResult Run() {
    // The version bytes are not checked. A header shorter than 13 bytes gives Ok with no frames.
    if (r.size == 0 || !r.Has(3) || std::memcmp(r.p, "GIF", 3) != 0) return ParseResult::NotGif;
    if (!r.Has(13)) return Finish();
    const int width = r.U16(6), height = r.U16(8);
    const uint8_t packed = r.p[10];
    r.pos = 13;
    if (packed & 0x80) {
      pic.GlobalColorBits = (packed & 7) + 1;
      const size_t bytes = 3u << pic.GlobalColorBits;
      // A truncated global table copies what is there and leaves the rest zero.
      const size_t n = r.Has(bytes) ? bytes : r.size - r.pos;
      std::memcpy(pic.GlobalColorTable.data(), r.p + r.pos, n);
      r.pos += n;
    }
    pic.ScreenWidth = width;
    pic.ScreenHeight = height;
    for (;;) {
      Report();
      if (cancelled || !r.Has(1)) break;
      const size_t before = r.pos;
      const uint8_t b = r.p[r.pos];
      bool go;
      if (b == 0x21) {
        go = Extension();
      } else if (b == 0x2C) {
        // Once kMaxFrames frames exist, the next image descriptor ends the parse.
        go = static_cast<int>(pic.Frames.size()) < kMaxFrames && Image();
      } else if (b == 0x3B) {
        r.pos = r.size;
        go = false;
      } else {
        go = false;
      }
      // Stopping when a block consumed nothing prevents an endless loop.
      if (!go || r.pos == before) break;
    }
    return Finish();
  }

  // The screen grows to cover every frame: a 100-wide screen with a frame at left 90, width 20
  // becomes 110 wide.
  ParseResult Finish() {
    Report();
    for (const TFrame& f : pic.Frames) {
      pic.ScreenWidth = std::max(pic.ScreenWidth, f.Left + f.Width);
      pic.ScreenHeight = std::max(pic.ScreenHeight, f.Top + f.Height);
    }
    return cancelled ? ParseResult::Cancelled : ParseResult::Ok;
  }
};

}  // namespace

ParseResult ParseGif(const uint8_t* data, size_t size, Picture& picture,
                     const ProgressFn& progress) {
  // Clears the picture first, so a NotGif result leaves it empty.
  picture = Picture{};
  Parser parser(Reader{data, size, 0}, picture, progress);
  return parser.Run();
}

}  // namespace gif
