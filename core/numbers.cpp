// Number syntax.
#include "core/numbers.hpp"

#include "core/letter_case.hpp"

// Only spaces may lead and nothing may follow the digits, so " 12" parses and "12 " does not.
bool TryStrToInt64(const std::string& text, int64_t& value) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i == text.size()) return false;
  if (text[i] == '$') {
    if (++i == text.size()) return false;
    uint64_t v = 0;
    for (; i < text.size(); ++i) {
      const char c = AsciiLower(text[i]);
      const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
      // Tested before the shift, so a 17th digit fails instead of wrapping; 16 digits pass, and
      // "$FFFFFFFFFFFFFFFF" comes out as -1 through the signed cast.
      if (d < 0 || v > (UINT64_MAX >> 4)) return false;
      v = v * 16 + static_cast<uint64_t>(d);
    }
    value = static_cast<int64_t>(v);
    return true;
  }
  const bool negative = text[i] == '-';
  if (text[i] == '+' || text[i] == '-') ++i;
  if (i == text.size()) return false;
  // One more for a minus, so "-9223372036854775808" fits while "9223372036854775808" does not.
  const uint64_t limit = uint64_t{INT64_MAX} + (negative ? 1 : 0);
  uint64_t v = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    const uint64_t d = static_cast<uint64_t>(text[i] - '0');
    // Keeps v * 10 + d within limit: with v at 922337203685477580 and no minus, d of 7 passes and
    // d of 8 fails.
    if (v > (limit - d) / 10) return false;
    v = v * 10 + d;
  }
  value = negative ? static_cast<int64_t>(0 - v) : static_cast<int64_t>(v);
  return true;
}

bool IsOutOfRangeNumber(const std::string& text) {
  int64_t ignored = 0;
  if (TryStrToInt64(text, ignored)) return false;
  size_t i = text.find_first_not_of(' ');
  if (i == std::string::npos) return false;
  const bool hex = text[i] == '$';
  // A sign and "$" exclude each other, so "-$5" is neither a number nor out of range.
  if (hex || text[i] == '+' || text[i] == '-') ++i;
  if (i == text.size()) return false;
  for (; i < text.size(); ++i) {
    const char c = AsciiLower(text[i]);
    if (!(c >= '0' && c <= '9') && !(hex && c >= 'a' && c <= 'f')) return false;
  }
  return true;
}

bool TryStrToInt(const std::string& text, int& value) {
  std::string s = text;
  // Rewritten only at the very start: " 0x10" and "-0x10" are read as decimal and fail at the x.
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) s = "$" + s.substr(2);
  int64_t v = 0;
  if (!TryStrToInt64(s, v)) return false;
  const bool hex = s.find('$') != std::string::npos;
  // Hexadecimal may span 0 to UINT32_MAX and is reinterpreted as signed, so "$FFFFFFFF" gives -1;
  // decimal must fit int32 as it stands.
  if (hex ? (v < 0 || v > int64_t{UINT32_MAX}) : (v < INT32_MIN || v > INT32_MAX)) return false;
  value = static_cast<int32_t>(hex ? static_cast<uint32_t>(v) : static_cast<int32_t>(v));
  return true;
}
