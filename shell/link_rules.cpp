// Shortcut naming and encodings.
#include "shell/link_rules.hpp"

#include "core/letter_case.hpp"

std::string FileNamePart(const std::string& path) {
  // Splits at the last backslash or colon, so "C:x.lnk" gives "x.lnk"; a forward slash is not a
  // separator.
  const size_t sep = path.find_last_of("\\:");
  return sep == std::string::npos ? path : path.substr(sep + 1);
}

std::string WithLinkExtension(const std::string& path) {
  const std::string name = FileNamePart(path);
  const size_t dot = name.rfind('.');
  std::string v = path;
  // The extension is compared in ASCII upper case: "a.LNK" stays, while "a.txt" becomes
  // "a.txt.lnk".
  if (dot == std::string::npos || AsciiUpper(name.substr(dot)) != ".LNK") v += ".lnk";
  // A name that is only the extension becomes empty, so an empty path ends up "" after first
  // becoming ".lnk".
  if (AsciiUpper(FileNamePart(v)) == ".LNK") v.clear();
  return v;
}

uint16_t ShortcutToHotKey(uint16_t shortcut) {
  const uint16_t key = shortcut & 0x1FFF;
  uint16_t mods = 0;
  if (shortcut & 0x2000) mods |= 1;
  if (shortcut & 0x4000) mods |= 2;
  if (shortcut & 0x8000) mods |= 4;
  // Trace: 0x6041 gives key 0x41 and modifier bits 3, so 0x0341; key bits above the low byte are
  // dropped.
  return static_cast<uint16_t>((mods << 8) | (key & 0xFF));
}

uint16_t HotKeyToShortcut(uint16_t hotKey) {
  uint16_t s = hotKey & 0xFF;
  if (hotKey & 0x100) s |= 0x2000;
  if (hotKey & 0x200) s |= 0x4000;
  if (hotKey & 0x400) s |= 0x8000;
  return s;
}

int ShowCommandOf(TWindowState state) {
  switch (state) {
    case TWindowState::wsMinimized:
      return 7;
    case TWindowState::wsMaximized:
      return 3;
    default:
      return 1;
  }
}

TWindowState WindowStateOf(int showCommand) {
  if (showCommand == 3) return TWindowState::wsMaximized;
  if (showCommand == 7) return TWindowState::wsMinimized;
  return TWindowState::wsNormal;
}
