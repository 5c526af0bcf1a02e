// Turns fuzzer bytes into option files made of the option file's own words,
// so that nearly every input is a plausible file of sections, keys, colour
// names and numbers. The words come from a libFuzzer dictionary file, which
// the byte-level option file fuzzer uses as its -dict as well.
//
// Byte code, read from the start:
//   0x00-0xBF  one word of the list (index modulo the list size)
//   0xC0-0xDF  the next byte as it stands
//   0xE0-0xFF  a number made of the next 1, 2 or 4 bytes (little-endian,
//              missing bytes 0), written in decimal, negated decimal,
//              "0x" hex or "0X" hex, as the low four bits choose
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

/// The words of a dictionary file: every quoted entry, with its \\, \" and
/// \xHH escapes resolved. Returns an empty list when the file cannot be read.
std::vector<std::string> ReadDictionaryWords(const std::string& path);

/// Decodes `size` bytes at `data` into option file text, using `words`.
/// REQUIRES: `words` not empty.
std::string DecodeOptionWords(const std::vector<std::string>& words, const std::uint8_t* data, std::size_t size);
