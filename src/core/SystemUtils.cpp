#include "core/SystemUtils.h"

#include "platform/os/Files.h"
#include "platform/os/Processors.h"
#include "platform/os/TextCodec.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace {

std::atomic<int> s_nProcessorCount{1};

// Whole file into a zero-terminated block; false when it cannot be read or
// is empty.
bool ReadWhole(const char* pszPath, std::unique_ptr<char[]>& data, long& size) {
    FILE* f = os::OpenFile(pszPath, "rb");
    if (!f)
        return false;
    std::unique_ptr<FILE, int (*)(FILE*)> guard(f, std::fclose);
    if (std::fseek(f, 0, SEEK_END) != 0)
        return false;
    size = std::ftell(f);
    if (size <= 0 || std::fseek(f, 0, SEEK_SET) != 0)
        return false;
    data.reset(new char[size_t(size) + 1]);
    if (std::fread(data.get(), size_t(size), 1, f) != 1)
        return false;
    data[size] = 0;
    return true;
}

// The converted text in a zero-filled block of at least the file's size. The
// text ends at its first zero character: callers read it as a C string.
char* ToBlock(const std::string& text, long fileSize) {
    const size_t used = std::min(text.size(), std::strlen(text.c_str()));
    const size_t size = std::max(size_t(fileSize), used + 1);
    char* block = new char[size]();
    std::memcpy(block, text.data(), used);
    return block;
}

// An XML document without a byte-order mark that declares its encoding is
// converted from it. Documents with no declaration, or declaring the
// engine's own Windows-1251, are left as they are: the game's data relies on
// that. False when nothing was converted.
bool ConvertDeclaredEncoding(std::string_view text, std::string& converted) {
    if (!text.starts_with("<?xml"))
        return false;
    const std::string_view declaration = text.substr(0, text.find("?>"));
    const size_t key = declaration.find("encoding");
    if (key == std::string_view::npos)
        return false;
    size_t open = declaration.find_first_of("\"'", key);
    const size_t equals = declaration.find('=', key);
    if (open == std::string_view::npos || equals == std::string_view::npos || equals > open)
        return false;
    const size_t close = declaration.find(declaration[open], open + 1);
    if (close == std::string_view::npos)
        return false;
    const std::string charset(declaration.substr(open + 1, close - open - 1));
    if (charset.empty() || os::TextCodec::IsCp1251Name(charset))
        return false;
    return os::TextCodec::CharsetToCp1251(text, charset, converted);
}

} // namespace

char* ReadTextFile(const char* pszPath) {
    if (!pszPath)
        return nullptr;
    std::unique_ptr<char[]> data;
    long size = 0;
    if (!ReadWhole(pszPath, data, size))
        return nullptr;
    if (size <= 3)
        return data.release();

    const auto* b = reinterpret_cast<const unsigned char*>(data.get());
    if (b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF)
        return ToBlock(os::TextCodec::ToCp1251({data.get() + 3, size_t(size - 3)}, os::TextEncoding::Utf8), size);
    // Big-endian files are decoded in their own byte order; a document that
    // begins "<?" in 16-bit units is UTF-16 without its mark.
    const bool le = (b[0] == 0xFF && b[1] == 0xFE) || (b[0] == '<' && b[1] == 0 && b[2] == '?' && b[3] == 0);
    const bool be = (b[0] == 0xFE && b[1] == 0xFF) || (b[0] == 0 && b[1] == '<' && b[2] == 0 && b[3] == '?');
    if (le || be) {
        const size_t skip = b[0] == '<' || b[1] == '<' ? 0 : 2;
        const size_t units = size_t(size - long(skip)) / 2;
        return ToBlock(os::TextCodec::ToCp1251({data.get() + skip, units * 2},
                                               le ? os::TextEncoding::Utf16Le : os::TextEncoding::Utf16Be),
                       size);
    }
    std::string converted;
    if (ConvertDeclaredEncoding({data.get(), size_t(size)}, converted))
        return ToBlock(converted, size);
    return data.release();
}

FILETIME GetFileWriteTime(const char* pszPath) {
    FILETIME ft;
    if (!pszPath)
        return ft;
    const uint64_t t = os::FileWriteTime(pszPath);
    ft.dwLowDateTime = uint32_t(t);
    ft.dwHighDateTime = uint32_t(t >> 32);
    return ft;
}

void DetectProcessorCount() {
    os::WidenAffinity();
    int count = os::AffinityProcessorCount();
    if (IsHyperThreading())
        count /= 2;
    s_nProcessorCount = count < 1 ? 1 : count;
}

int GetProcessorCount() noexcept {
    return s_nProcessorCount;
}

int IsHyperThreading() {
    return os::IsHyperThreadingCpu() ? 1 : 0;
}

StringA Utf8ToAnsi(const char* pszText) {
    if (!pszText)
        return StringA();
    const std::string text = os::TextCodec::Utf8ToCp1251(pszText);
    return StringA(text.c_str());
}

StringA GetSnippet(const char* pszMarker, const StringA& sTemplate) {
    if (!pszMarker)
        return StringA();
    const int start = sTemplate.Find(StringA(pszMarker));
    if (start < 0)
        return StringA();
    const int from = start + int(std::strlen(pszMarker));
    const int end = sTemplate.Find(StringA("</SNIPPET>"), from);
    if (end < 0)
        return StringA();
    return sTemplate.Substr(uint32_t(from), uint32_t(end - from));
}

bool InsertAtMarker(StringA& sTemplate, const char* pszMarker, const char* pszText) {
    if (!pszMarker || !pszText)
        return true;
    const int at = sTemplate.Find(StringA(pszMarker));
    if (at >= 0)
        sTemplate.Insert(uint32_t(at), pszText);
    return true;
}
