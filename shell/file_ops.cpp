// File-system helpers. Every call takes the long form of its path, so that
// nothing here stops at 260 characters.
#include "shell/file_ops.hpp"

#include <windows.h>

#include <cstdint>

#include "shell/owned.hpp"
#include "shell/wide_text.hpp"

namespace {

// A missing path and a failed query both give INVALID_FILE_ATTRIBUTES, and the existence helpers
// treat them alike.
DWORD Attributes(const std::string& path) { return GetFileAttributesW(LongPath(path).c_str()); }

}  // namespace

bool FileExists(const std::string& path) {
  const DWORD a = Attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool PathExists(const std::string& path) { return Attributes(path) != INVALID_FILE_ATTRIBUTES; }

int64_t FileSize(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA d;
  // A directory also gives -1, so a size returned here is always a file's.
  if (!GetFileAttributesExW(LongPath(path).c_str(), GetFileExInfoStandard, &d) ||
      (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return -1;
  // The high half is widened before the shift so it is not lost; e.g. high 1 and low 16 give
  // 4294967312.
  return static_cast<int64_t>(d.nFileSizeHigh) << 32 | d.nFileSizeLow;
}

namespace {

bool RemoveTreeW(const std::wstring& dir) {
  WIN32_FIND_DATAW fd;
  // When the listing cannot be opened, the contents are skipped and the removal of dir below still
  // runs.
  if (OwnedFind h(FindFirstFileW((dir + L"\\*").c_str(), &fd)); h) {  // closed before dir goes
    do {
      const std::wstring name = fd.cFileName;
      // Each listing holds "." and ".."; descending into them would climb to the parent or loop on
      // dir itself.
      if (name == L"." || name == L"..") continue;
      const std::wstring path = dir + L"\\" + name;
      const DWORD a = fd.dwFileAttributes;
      // Only real subdirectories are entered; a directory link is removed as an entry of its own,
      // so the files it points to stay.
      if ((a & FILE_ATTRIBUTE_DIRECTORY) && !(a & FILE_ATTRIBUTE_REPARSE_POINT)) {
        RemoveTreeW(path);
      } else if (a & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveDirectoryW(path.c_str());
      } else {
        // DeleteFileW refuses read-only files, so that flag is cleared first.
        if (a & FILE_ATTRIBUTE_READONLY) SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(path.c_str());
      }
    } while (FindNextFileW(h.Get(), &fd));
  }
  // A read-only flag on dir itself would also make RemoveDirectoryW fail.
  SetFileAttributesW(dir.c_str(), FILE_ATTRIBUTE_NORMAL);
  // True also when dir did not exist at all; a child that could not be deleted leaves dir
  // non-empty, which gives false.
  return RemoveDirectoryW(dir.c_str()) ||
         GetFileAttributesW(dir.c_str()) == INVALID_FILE_ATTRIBUTES;
}

}  // namespace

bool RemoveTree(const std::string& dir) { return RemoveTreeW(LongPath(dir)); }

bool DirectoryExists(const std::string& path) {
  const DWORD a = Attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool ForceDirectories(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && (p.back() == '\\' || p.back() == '/')) p.pop_back();
  if (p.empty()) return false;
  if (DirectoryExists(p)) return true;
  // Trace for "C:\A\B" with neither folder present: the parent "C:\A" recurses, finds p[1] == ':'
  // before its separator and stops climbing, so "C:\A" is made, then "C:\A\B".
  const size_t sep = p.find_last_of("\\/");
  // A drive root ("C:") or a name without parent ends the climb.
  if (sep != std::string::npos && sep > 0 && p[sep - 1] != ':' && p.substr(0, sep).size() > 2)
    if (!ForceDirectories(p.substr(0, sep))) return false;
  // The second test also accepts a directory that appeared between the check above and this call.
  return CreateDirectoryW(LongPath(p).c_str(), nullptr) || DirectoryExists(p);
}

bool DeleteFileAt(const std::string& path) { return DeleteFileW(LongPath(path).c_str()); }

bool RemoveDirectoryAt(const std::string& path) { return RemoveDirectoryW(LongPath(path).c_str()); }

bool CopyFileTo(const std::string& from, const std::string& to) {
  return CopyFileW(LongPath(from).c_str(), LongPath(to).c_str(), FALSE);
}

bool MoveFileTo(const std::string& from, const std::string& to, unsigned long flags) {
  // An empty target becomes a null pointer, which MoveFileExW accepts only with
  // MOVEFILE_DELAY_UNTIL_REBOOT, as a delete at restart; target is a local so its buffer lives
  // through the call.
  const std::wstring target = to.empty() ? L"" : LongPath(to);
  return MoveFileExW(LongPath(from).c_str(), to.empty() ? nullptr : target.c_str(), flags);
}

bool SetAttributes(const std::string& path, unsigned long attributes) {
  return SetFileAttributesW(LongPath(path).c_str(), attributes);
}

namespace {

constexpr wchar_t kRunOnce[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";

// One entry per path: it is named after the path it acts on.
std::wstring LogonEntryName(const std::string& path) { return L"Quorvane Setup: " + Wide(path); }

// Leaves the command processor's commands for the next logon, under the
// first path's entry.
std::string RunAtNextLogon(const std::string& path, const std::wstring& commands) {
  wchar_t system[MAX_PATH] = {};
  const UINT length = GetSystemDirectoryW(system, MAX_PATH);
  // Zero is a failure, and a length at or beyond the buffer means the name did not fit; both leave
  // no entry.
  if (length == 0 || length >= MAX_PATH) return "";
  const std::wstring command = L"\"" + std::wstring(system) + L"\\cmd.exe\" /c " + commands;
  // The shell runs no longer command line from these entries.
  if (command.size() >= MAX_PATH) return "";
  HKEY key = nullptr;
  // Opens the key, creating it if missing, with write access only.
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kRunOnce, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    return "";
  const bool set =
      RegSetValueExW(key, LogonEntryName(path).c_str(), 0, REG_SZ,
                     reinterpret_cast<const BYTE*>(command.c_str()),
                     static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
  RegCloseKey(key);
  // Every failure above gives "", so the caller can tell whether an entry was left.
  return set ? Narrow(command) : "";
}

std::wstring Quoted(const std::string& path) { return L"\"" + Wide(path) + L"\""; }

}  // namespace

std::string DeleteAtNextLogon(const std::string& path) {
  // A quote inside the path would close the quoted argument early and change the command, so such
  // paths get no entry.
  if (path.find('"') != std::string::npos) return "";
  // "/a" takes hidden files too.
  return RunAtNextLogon(path, L"del /f /q /a " + Quoted(path));
}

std::string ReplaceAtNextLogon(const std::string& staged, const std::string& target) {
  if (staged.find('"') != std::string::npos || target.find('"') != std::string::npos) return "";
  // The staged file is hidden until it takes the target's place.
  return RunAtNextLogon(staged, L"attrib -h " + Quoted(staged) + L" & move /y " + Quoted(staged) +
                                    L" " + Quoted(target));
}

void ForgetAtNextLogon(const std::string& path) {
  // Uses the same name as RunAtNextLogon, so passing the staged path of a replace removes that
  // entry; the result is not checked.
  RegDeleteKeyValueW(HKEY_CURRENT_USER, kRunOnce, LogonEntryName(path).c_str());
}

bool SetCurrentDirectoryTo(const std::string& path) {
  return SetCurrentDirectoryW(Wide(path).c_str());
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
  OwnedHandle h(CreateFileW(LongPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, 0, nullptr));
  // On a failed open, bytes keeps whatever it held before.
  if (!h) return false;
  bytes.clear();
  char buf[65536];
  DWORD n = 0;
  bool ok = true;
  // Stops at end of file, a successful read of zero bytes, or at a failed read; ok records which
  // one it was.
  while ((ok = ReadFile(h.Get(), buf, sizeof buf, &n, nullptr) != FALSE) && n > 0)
    bytes.append(buf, n);
  return ok;
}

bool WriteWholeFile(const std::string& path, const std::string& bytes) {
  OwnedHandle h(CreateFileW(LongPath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD written = 0;
  return h &&
         WriteFile(h.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
         written == bytes.size();
}

std::string ModulePath() {
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    // n equal to the buffer size means the name was cut, so the buffer doubles (260, 520, 1040,
    // ...) until it fits.
    if (n < buf.size()) return Narrow(buf.substr(0, n));
    buf.resize(buf.size() * 2);
  }
}

std::string TempDirectory() {
  wchar_t buf[MAX_PATH + 1] = {};
  const DWORD n = GetTempPathW(MAX_PATH + 1, buf);
  // A result above MAX_PATH is the size needed rather than a length, and gives "".
  return n > 0 && n <= MAX_PATH ? Narrow(std::wstring(buf, n)) : "";
}

std::string SystemMessage(unsigned long code) {
  wchar_t buf[512] = {};
  DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                           code, 0, buf, 512, nullptr);
  while (n > 0 && (buf[n - 1] == L'\r' || buf[n - 1] == L'\n' || buf[n - 1] == L' ')) buf[--n] = 0;
  // When the system has no text, e.g. for code 1234 this gives "error 1234".
  return n ? Narrow(buf) : "error " + std::to_string(code);
}

std::string FreshTempFolder() {
  const std::string temp = TempDirectory();
  if (temp.empty()) return "";
  LARGE_INTEGER counter{};
  QueryPerformanceCounter(&counter);
  unsigned seed = GetCurrentProcessId() * 2654435761u ^ static_cast<unsigned>(counter.QuadPart);
  for (int attempt = 0; attempt < 100; ++attempt) {
    // The seed is stepped on every attempt, so a name that is taken leads to a different one.
    seed = seed * 1103515245u + 12345u;
    wchar_t name[32];
    wsprintfW(name, L"qvsetup-%08x", seed);
    const std::string folder = temp + Narrow(name);
    if (CreateDirectoryW(LongPath(folder).c_str(), nullptr)) return folder + "\\";
    // Only a name clash is retried; any other failure means no folder can be made here.
    if (GetLastError() != ERROR_ALREADY_EXISTS) return "";
  }
  // Reached after 100 names in a row were all taken.
  return "";
}

void RemoveStaleTempFolders() {
  const std::string temp = TempDirectory();
  if (temp.empty()) return;
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  const auto ticks = [](const FILETIME& t) {
    return static_cast<uint64_t>(t.dwHighDateTime) << 32 | t.dwLowDateTime;
  };
  WIN32_FIND_DATAW fd;
  // The pattern also matches files; the test below keeps directories only.
  OwnedFind h(FindFirstFileW(LongPath(temp + "qvsetup-*").c_str(), &fd));
  if (!h) return;
  do {
    // Untouched for a minute at least: one being made may not hold its
    // files yet.
    const bool old = ticks(now) - ticks(fd.ftLastWriteTime) > 60ull * 10000000ull;
    if ((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
        !(fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && old)
      RemoveTree(temp + Narrow(fd.cFileName));
  } while (FindNextFileW(h.Get(), &fd));
}
