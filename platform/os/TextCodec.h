#pragma once
#include <string>
#include <string_view>

namespace os {

// Encodings the engine meets at its edges; its own 8-bit text is Windows-1251.
enum class TextEncoding { Utf8, Utf16Le, Utf16Be };

// Converts between the engine's 8-bit text and Unicode files, window titles,
// text input and the like. Characters Windows-1251 cannot show become '?',
// malformed input sequences too; conversion never fails.
class TextCodec {
public:
    static std::string ToCp1251(std::string_view bytes, TextEncoding from);
    static std::string FromCp1251(std::string_view text, TextEncoding to);

    static std::string Utf8ToCp1251(std::string_view utf8) { return ToCp1251(utf8, TextEncoding::Utf8); }
    static std::string Cp1251ToUtf8(std::string_view text) { return FromCp1251(text, TextEncoding::Utf8); }

    // Text in any character set iconv knows by name ("ISO-8859-5", "UTF-8",
    // "KOI8-R", ...) as engine text; false, leaving out untouched, for a
    // name it does not know.
    static bool CharsetToCp1251(std::string_view bytes, const std::string& charset, std::string& out);
    // True for the names of the engine's own character set.
    static bool IsCp1251Name(const std::string& charset);

    // True when the text holds a byte above 0x7F (plain ASCII converts to itself).
    static bool HasHighBytes(std::string_view text);

private:
    static std::string ToCp1251(const std::u32string& text);
    static std::string CanonicalCharset(const std::string& charset);
};

} // namespace os
