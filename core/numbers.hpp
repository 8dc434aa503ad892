// Whole-number syntax of the script's booleans and sizes: decimal with one
// optional sign, or "$" hexadecimal, after optional leading blanks. Portable.
#pragma once

#include <cstdint>
#include <string>

// 32 bits, "0x" taken as "$"; false if not such a number.
bool TryStrToInt(const std::string& text, int& value);
// The same syntax without "0x", in 64 bits ("$" takes up to 16 digits).
bool TryStrToInt64(const std::string& text, int64_t& value);
// True when text has that syntax but its value is beyond the 64-bit range.
bool IsOutOfRangeNumber(const std::string& text);
