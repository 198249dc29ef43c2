// The encodings a text file from a spreadsheet program or another tool comes in, told apart
// by their byte-order mark or by UTF-8's rules, and turned into UTF-8.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace text_encoding {

enum class Encoding { Utf8, Utf8Bom, Utf16Le, Utf16Be, Windows1252 };

// In the order a choice offers them.
inline constexpr Encoding ENCODINGS[] = {Encoding::Utf8, Encoding::Utf8Bom, Encoding::Utf16Le,
                                         Encoding::Utf16Be, Encoding::Windows1252};

// Bytes that are no text in the encoding; the message says where, in words for the user.
class DecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "UTF-8", "UTF-8 mit BOM", "UTF-16 LE", "UTF-16 BE", "Windows-1252".
std::string_view name(Encoding encoding);

// UTF-8 with its byte-order mark, UTF-16 by its mark, else UTF-8 when the bytes are valid
// UTF-8, else Windows-1252 (what spreadsheet programs in Western Europe write by default).
Encoding detect(std::string_view bytes);

// The text as UTF-8, without a byte-order mark. Windows-1252 maps 0x80-0x9F as Windows does
// (0x80 is "€"); the five bytes it leaves unassigned become the control characters of the same
// number. Throws DecodeError for bytes that are not valid in a UTF encoding.
std::string to_utf8(std::string_view bytes, Encoding encoding);

} // namespace text_encoding
