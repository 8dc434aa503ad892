// Stored-file record encoder and decoder.
#include "filestore/compress_stream.hpp"

#include <cstring>
#include <string>

namespace filestore {
namespace {

// Writes v as four bytes, lowest first, in two's complement: 0x01020304 becomes 04 03 02 01 and -1
// becomes FF FF FF FF, the order GetInt32 reads back.
void PutInt32(ByteWriter& out, int32_t v) {
  uint32_t u = static_cast<uint32_t>(v);
  uint8_t b[4] = {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8),
                  static_cast<uint8_t>(u >> 16), static_cast<uint8_t>(u >> 24)};
  out.Write(b, 4);
}

// Reassembles the four bytes lowest first; a short read throws with `what` naming the field, so a
// cut-off record reports which number it lost.
int32_t GetInt32(ByteReader& in, const char* what) {
  uint8_t b[4];
  if (!ReadFull(in, b, 4))
    throw EStoredFile(std::string("Stored file record is truncated (") + what + ")");
  return static_cast<int32_t>(uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 |
                              uint32_t{b[3]} << 24);
}

// Always throws; it marks records whose numbers contradict each other, as distinct from records
// that simply end too soon.
[[noreturn]] void Damaged(const std::string& what) {
  throw EStoredFile("Stored file record is damaged (" + what + ")");
}

}  // namespace

// Both buffers take kMaxEncodedSize + kCompressSlack bytes, enough for a full input block plus the
// scratch CompressBlock may write, and for any encoded block Decode accepts.
TCompressStream::TCompressStream()
    : in_(kMaxEncodedSize + kCompressSlack), out_(kMaxEncodedSize + kCompressSlack) {
  std::memcpy(signature_, kSignature, sizeof signature_);
}

// The record is the signature, a 32-bit total, then per block a 32-bit length and that many
// encoded bytes; the total counts each block's bytes plus its 4-byte prefix, not the signature or
// itself. dest must support Seek.
void TCompressStream::Encode(ByteReader& source, ByteWriter& dest, uint64_t count) {
  dest.Write(signature_, sizeof signature_);
  const uint64_t totalPos = dest.Position();
  // A placeholder, patched once every block is written and the total is known.
  PutInt32(dest, 0);
  uint64_t total = 0;
  // One table serves the whole record, since CompressBlock clears it for each block.
  MatchTable matches;
  while (count > 0) {
    const size_t n = source.Read(in_.data(), kMaxBlockSize < count ? kMaxBlockSize : count);
    if (n == 0) break;
    const uint16_t len = CompressBlock(matches, in_.data(), out_.data(), static_cast<uint32_t>(n));
    PutInt32(dest, len);
    dest.Write(out_.data(), len);
    total += uint64_t{len} + 4;
    // This keeps the patched total within int32, the range Decode accepts.
    if (total > INT32_MAX) throw EStoredFile("File too large to store");
    count -= n;
  }
  const uint64_t endPos = dest.Position();
  // Seek back to patch the total, then return to the end so later writes follow the record.
  dest.Seek(totalPos);
  PutInt32(dest, static_cast<int32_t>(total));
  dest.Seek(endPos);
}

// Reads stop as soon as a partial signature differs; wrong bytes report "Wrong file type" and a
// matching prefix that ends early reports truncation.
void TCompressStream::Decode(ByteReader& source, ByteWriter& dest) {
  char sig[sizeof signature_];
  const size_t got = source.Read(sig, sizeof sig);
  size_t have = got;
  while (have < sizeof sig) {
    if (std::memcmp(sig, signature_, have) != 0) break;
    const size_t n = source.Read(sig + have, sizeof sig - have);
    if (n == 0) break;
    have += n;
  }
  if (std::memcmp(sig, signature_, have) != 0) throw EStoredFile("Wrong file type");
  if (have < sizeof sig) throw EStoredFile("Stored file record is truncated (signature)");

  // The total is the byte budget the block loop spends, 4 plus len per block.
  int32_t total = GetInt32(source, "total");
  if (total < 0) Damaged("negative total");
  while (total > 0) {
    const int32_t len = GetInt32(source, "block length");
    // 1..kMaxEncodedSize keeps the block inside in_ and excludes an empty block.
    if (len < 1 || static_cast<uint32_t>(len) > kMaxEncodedSize)
      Damaged("block length " + std::to_string(len));
    // Keeps total from going negative: with 100 left, len 96 fits (96 + 4 = 100), len 97 does not.
    if (len > total - 4) Damaged("block longer than the record");
    if (!ReadFull(source, in_.data(), static_cast<size_t>(len)))
      throw EStoredFile("Stored file record is truncated (block)");
    // Output is capped at kMaxBlockSize, and a negative result means DecompressBlock found the
    // block inconsistent.
    const int32_t n =
        DecompressBlock(in_.data(), out_.data(), static_cast<uint32_t>(len), kMaxBlockSize);
    if (n < 0) Damaged("inconsistent block");
    dest.Write(out_.data(), static_cast<size_t>(n));
    total -= len + 4;
  }
}

// The plain form is a 32-bit count followed by the raw bytes, with no signature; unlike Encode, a
// source ending before count bytes throws.
void EncodePlain(ByteReader& source, ByteWriter& dest, uint64_t count) {
  if (count > INT32_MAX) throw EStoredFile("File too large to store");
  PutInt32(dest, static_cast<int32_t>(count));
  uint8_t buf[32768];
  while (count > 0) {
    const size_t want = count < sizeof buf ? static_cast<size_t>(count) : sizeof buf;
    if (!ReadFull(source, buf, want)) throw EStoredFile("File ended while being stored");
    dest.Write(buf, want);
    count -= want;
  }
}

// The count read here bounds every read; a negative count is damage, and zero yields an empty
// output.
void DecodePlain(ByteReader& source, ByteWriter& dest) {
  int32_t count = GetInt32(source, "count");
  if (count < 0) Damaged("negative count");
  uint8_t buf[32768];
  while (count > 0) {
    // The int32 count is known non-negative here, so the comparison as size_t is exact.
    const size_t want = static_cast<size_t>(count) < sizeof buf ? count : sizeof buf;
    if (!ReadFull(source, buf, want)) throw EStoredFile("Stored file record is truncated (data)");
    dest.Write(buf, want);
    count -= static_cast<int32_t>(want);
  }
}

}  // namespace filestore
