#pragma once

#include <string_view>

// The order of start-up job names that begin with a number: names are read
// from the start as dot-separated runs of decimal digits and compared number
// by number, so "2" comes before "10", "1.2" before "1.10", "1 A" before
// "1.1 B", and "1" equals "1.0"; whatever follows the leading numbers is
// ignored. Names that do not begin with a digit come first and equal each
// other. Returns -1, 0 or +1.
int CompareByNumberPrefix(std::string_view a, std::string_view b);

// The name is not empty and begins with a decimal digit.
bool IsNumberPrefixed(std::string_view name);
