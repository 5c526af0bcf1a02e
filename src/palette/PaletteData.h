// The built-in palettes as constant text. Each number is two uppercase hex
// digits; numbers are separated by one blank and every 24th is followed by a
// run of eight blanks. CPalette splits these texts when it is built.
#pragma once

/// Red, green and blue of DOS palette entries 0 to 255: 768 numbers.
extern const char* const kDosPaletteText;
/// Red, green and blue of Windows palette entries 0 to 255: 768 numbers.
extern const char* const kWinPaletteText;
/// The 41 special indices of the DOS palette, ascending.
extern const char* const kDosSpecialText;
/// The 47 special indices of the Windows palette, ascending.
extern const char* const kWinSpecialText;
