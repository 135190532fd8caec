#pragma once

// Thai text for ESC/POS printers. Printers set to a Thai code table (ESC t, usually 26) print
// TIS-620 bytes, so Thai letters go out as single bytes 0xA1..0xFB.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pos {

using Bytes = std::vector<std::uint8_t>;

// UTF-8 <-> UTF-16. Layouts pad and cut in UTF-16 code units, the unit the printer width rules
// count in. A byte that is not valid UTF-8 becomes U+FFFD.
std::u16string toUtf16(std::string_view utf8);
std::string toUtf8(std::u16string_view utf16);

// The printer values of a text, one or two per UTF-16 code unit. The low 8 bits of each value
// are what reaches the printer (a tab is 265, sent as 0x09). SARA AM is sent as 0x0B 0xD3.
// A unit above U+00FF that has no printer code is "?": its low byte would print as an
// unrelated Thai letter.
std::vector<int> thaiEncoderForESCPOS(std::u16string_view text);
std::vector<int> thaiEncoderForESCPOS(std::string_view utf8);

// The same, appended directly as bytes (what the layouts use).
void thaiEncodeAppend(std::u16string_view text, Bytes& out);
Bytes thaiEncode(std::u16string_view text);
Bytes thaiEncode(std::string_view utf8);

// {cells taken on paper, Thai above/below marks}. A mark shares the cell of the letter before it.
std::array<int, 2> countWithoutThaiVowel(std::u16string_view text);
std::array<int, 2> countWithoutThaiVowel(std::string_view utf8);
bool isThaiMark(char16_t c);

// The inverse for a printer set to a Thai code table: TIS-620 and ASCII to UTF-8, the 0x0B of
// SARA AM dropped. Used by the virtual printer.
std::string tis620ToUtf8(const std::uint8_t* data, std::size_t size);

}  // namespace pos
