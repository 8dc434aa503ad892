// Reading a package directory.
#include "packager/package_info.hpp"

#include <cstdio>
#include <filesystem>

#include "core/ini_file.hpp"
#include "core/name_rules.hpp"
#include "core/text_codes.hpp"
#include "engine/setup_rec.hpp"
#include "packager/safe_files.hpp"
#include "packager/single_file.hpp"
#include "packager/yaml_text.hpp"

namespace fs = std::filesystem;

namespace {

// Throws a PackageError naming the path and why the file is needed. Because the check takes an
// error_code, a file whose status cannot be read counts as missing rather than raising a
// filesystem error.
void RequireFile(const std::string& dir, const std::string& name, const char* why) {
  std::error_code ec;
  const std::string path = PackageFile(dir, name);
  if (!fs::is_regular_file(path, ec)) throw PackageError(path + ": missing (" + why + ")");
}

// The licence as the wizard shows it: Unicode after a byte order mark, else
// the ANSI code page (Windows-1252 here).
std::string LicenseText(const std::string& path) {
  // The licence is read with the same byte limit as the script. A marked file is decoded as the
  // mark says, and any other file is taken as Windows-1252. A problem with the mark is checked on
  // the raw bytes, after decoding.
  const std::string bytes = qpack::ReadRegularFile(path, qpack::kMaxScriptBytes);
  std::string text;
  if (!DecodeMarkedText(bytes, text)) text = Windows1252ToUtf8(bytes);
  if (const std::string why = MarkedTextProblem(bytes); !why.empty())
    throw PackageError(path + ": " + why);
  // Carriage returns are dropped and trailing newlines trimmed, so "a\r\nb\r\n\r\n" becomes
  // "a\nb".
  std::string lf;
  for (const char c : text)
    if (c != '\r') lf += c;
  while (!lf.empty() && lf.back() == '\n') lf.pop_back();
  return lf;
}

}  // namespace

std::string PackageFile(const std::string& dir, const std::string& name) {
  return (fs::path(dir) / name).string();
}

PackageInfo ReadPackageInfo(const std::string& dir) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) throw PackageError(dir + ": not a directory");
  // A directory that holds a single setup file is unpacked into a new temporary directory and read
  // there by recursion. The result names the original dir and the single file, so callers see the
  // directory they gave.
  if (const std::string single = qpack::FindSingleFile(dir); !single.empty()) {
    qpack::NewDirectory parts((fs::temp_directory_path() / "qpack-parts").string());
    qpack::UnpackSingleFile(single, parts.Path());
    PackageInfo info = ReadPackageInfo(parts.Path());
    info.dir = dir;
    info.single = single;
    return info;
  }
  // These three files are checked before the script is parsed, so a missing part is reported by
  // name rather than as a parse failure.
  RequireFile(dir, "setup.exe", "the installer itself");
  RequireFile(dir, "setup.ini", "the setup script");
  RequireFile(dir, "setup.dat", "the archive of the application's files");

  const std::string script = PackageFile(dir, "setup.ini");
  IniFile ini(qpack::ReadRegularFile(script, qpack::kMaxScriptBytes));
  TSetupRec rec;
  LoadSetupRec(rec, ini);
  // An empty AppName is reported on its own, before the name rules are applied.
  if (rec.AppName.empty()) throw PackageError(script + ": MAIN AppName: missing");
  if (const std::string why = AppNameProblem(rec.AppName); !why.empty())
    throw PackageError(script + ": MAIN AppName: not a valid application name: " + why);

  // The reader turns every encoding into UTF-8; a file that says UTF-8 may
  // still hold bytes that are none.
  const auto text = [&](const char* key, const std::string& value) {
    if (!IsValidUtf8(value))
      throw PackageError(script + ": MAIN " + key +
                         ": not UTF-8 though the file starts with "
                         "a UTF-8 byte order mark");
    return value;
  };
  PackageInfo info;
  info.dir = dir;
  info.AppName = text("AppName", rec.AppName);
  info.Version = text("Version", rec.Version);
  info.Publisher = text("Publisher", rec.Publisher);
  info.userScope = rec.UserScope;
  info.URL = text("URL", rec.URL);
  // The licence is optional. With no regular license.txt, hasLicense is false and licenseText
  // stays empty.
  info.hasLicense = fs::is_regular_file(PackageFile(dir, "license.txt"), ec);
  if (info.hasLicense) info.licenseText = LicenseText(PackageFile(dir, "license.txt"));
  return info;
}
