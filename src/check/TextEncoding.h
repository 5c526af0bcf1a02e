// Which wide Unicode encoding an option file is saved in, if any. Windows
// editors offer UTF-16 ("Unicode") and UTF-32; the program reads the file
// byte by byte, so in such a file every character comes with zero bytes and
// no line is a section head.
#pragma once

#include <string>

/// Returns the name of the encoding of `text` when it is UTF-16 or UTF-32,
/// with or without a byte-order mark, such as "UTF-16 (little-endian)", or
/// the empty text for any other text.
std::string WideEncodingOf(const std::string& text);
