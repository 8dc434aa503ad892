// setup.log on disk.
#include "engine/log_file.hpp"

#include <windows.h>

#include <vector>

#include "engine/sha256.hpp"
#include "shell/file_ops.hpp"
#include "shell/owned.hpp"
#include "shell/wide_text.hpp"

const AnsiCodec& SystemAnsiCodec() {
  // One codec is built once and shared by SaveLog and LoadLog, so a log is read with the code page
  // it was written in.
  static const AnsiCodec codec{ToAnsiExactly, FromAnsi};
  return codec;
}

bool SaveLog(const InstallLog& log, const std::string& path) {
  return WriteWholeFile(path, log.FileBytes(SystemAnsiCodec()));
}

bool LoadLog(const std::string& path, std::vector<std::string>& lines) {
  std::string bytes;
  // On a read failure, lines keeps what it held. A first install therefore starts with no earlier
  // records.
  if (!ReadWholeFile(path, bytes)) return false;
  lines = InstallLog::LinesOfFile(bytes, SystemAnsiCodec());
  return true;
}

bool SumOfFile(const std::string& path, FileSum& sum) {
  OwnedHandle file(CreateFileW(LongPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                               OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file) return false;
  Sha256 hash;
  // The file is hashed in 64 KiB reads, and size counts only the bytes read. A 70000-byte file
  // takes reads of 65536, then 4464, then 0.
  std::vector<char> buf(1 << 16);
  uint64_t size = 0;
  for (DWORD got = 0;; size += got) {
    // A read error partway through returns false and leaves sum unchanged.
    if (!ReadFile(file.Get(), buf.data(), static_cast<DWORD>(buf.size()), &got, nullptr))
      return false;
    if (got == 0) break;
    hash.Update(buf.data(), got);
  }
  sum = {size, HexDigest(hash.Final())};
  return true;
}

FileSums LoadSums(const std::string& path) {
  std::string bytes;
  // A missing or unreadable record gives an empty FileSums. Earlier files then have no sum to
  // match, so none of them are removed as dropped.
  return ReadWholeFile(path, bytes) ? FileSums::FromBytes(bytes) : FileSums();
}

bool SaveSums(const FileSums& sums, const std::string& path) {
  return WriteWholeFile(path, sums.FileBytes());
}
