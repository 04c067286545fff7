// Applies a byte-coded sequence of edits to a StringA and to a std::string
// model; any difference or broken invariant aborts.
#include "core/StringA.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : m_pData(data), m_size(size) {}
    bool More() const { return m_pos < m_size; }
    // Past the end of the input this gives 0, so an edit whose arguments are cut off still
    // completes with defined values.
    uint8_t Byte() { return m_pos < m_size ? m_pData[m_pos++] : 0; }
    // A short text without zero bytes (they end a text).
    std::string Text()
    {
        // The length is 0 to 23, so empty texts occur and reach Append, Insert, Replace and Find
        // as edge cases.
        std::string text(Byte() % 24, 'a');
        for (char& ch : text) {
            const uint8_t b = Byte();
            ch = b ? static_cast<char>(b) : 'z';
        }
        return text;
    }

private:
    const uint8_t* m_pData;
    size_t m_size;
    size_t m_pos = 0;
};

// Doubling and replacing grow the string geometrically; kept below this the
// run's time is set by the input's length, not by the string's.
constexpr size_t kModelCap = 64 * 1024;

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

void CheckSame(const StringA& s, const std::string& model)
{
    // The capacity has to exceed the length by at least one, the place of the closing zero.
    Check(s.GetCapacity() > s.GetLength() && s.c_str()[s.GetLength()] == '\0');
    Check(s.View() == model);
}

// Replaces from left to right and goes on behind the inserted text, so a replacement that contains
// the pattern does not loop: "aa" with "a" replaced by "aa" gives "aaaa". An empty pattern changes
// nothing.
std::string ModelReplace(std::string text, const std::string& pat, const std::string& rep)
{
    if (pat.empty())
        return text;
    for (size_t i = text.find(pat); i != std::string::npos;) {
        text.replace(i, pat.size(), rep);
        const size_t from = i + rep.size();
        i = from + pat.size() > text.size() ? std::string::npos : text.find(pat, from);
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Reader in(data, size);
    StringA s;
    std::string model;
    for (int step = 0; in.More() && step < 200; ++step) {
        switch (in.Byte() % 10) {
        case 0: { const std::string t = in.Text(); s.Append(t.c_str()); model += t; break; }
        // Appending a string to itself reads from the buffer that may have to grow during the
        // append.
        case 1: s += s; model += model; break;
        case 2: {
            const uint32_t at = in.Byte();
            const std::string t = in.Text();
            s.Insert(at, t.c_str());
            // An insert behind the end must leave the StringA unchanged; std::string would throw
            // there, so the model skips it.
            if (at <= model.size())
                model.insert(at, t);
            break;
        }
        case 3: {
            const std::string pat = in.Text(), rep = in.Text();
            s.Replace(StringA(pat.c_str()), StringA(rep.c_str()));
            model = ModelReplace(model, pat, rep);
            break;
        }
        case 4: {
            s.Trim();
            // For a text of blanks alone the first erase empties the model, and the second then
            // removes nothing.
            const size_t last = model.find_last_not_of(" \t\n");
            model.erase(last == std::string::npos ? 0 : last + 1);
            model.erase(0, model.find_first_not_of(" \t\n") == std::string::npos ? model.size() : model.find_first_not_of(" \t\n"));
            break;
        }
        case 5: {
            // The byte 0xFF selects npos; otherwise a further byte is read as the count.
            const uint32_t start = in.Byte(), count = in.Byte() == 0xFF ? StringA::npos : in.Byte();
            const StringA sub = s.Substr(start, count);
            CheckSame(sub, start <= model.size() ? model.substr(start, count) : std::string());
            // Right gives an empty string, not the whole text, when asked for more characters than
            // there are.
            CheckSame(s.Right(count), count <= model.size() ? model.substr(model.size() - count) : std::string());
            break;
        }
        case 6: {
            const std::string needle = in.Text();
            // The signed byte also yields negative starts, from -128 up.
            const int start = static_cast<int8_t>(in.Byte());
            const int found = s.Find(StringA(needle.c_str()), start);
            // A hit must be a real match at or after the start. A miss is accepted without asking
            // the model.
            Check(found == -1 || (model.compare(static_cast<size_t>(found), needle.size(), needle) == 0 && found >= start));
            break;
        }
        case 7: {
            int pos = 0, tokens = 0;
            // The token limit ends the loop should Tokenize stop advancing; the check below then
            // fails because pos has not reached the end.
            while (pos < static_cast<int>(s.GetLength()) && tokens <= static_cast<int>(s.GetLength())) {
                s.Tokenize(StringA(";, "), pos);
                ++tokens;
            }
            Check(pos == static_cast<int>(s.GetLength()) || s.IsEmpty());
            break;
        }
        case 8: {
            const uint32_t n = in.Byte();
            if (n < model.size()) {
                s.SetLength(n, true);
                model.resize(n);
            }
            break;
        }
        default: {
            // Compares the length of the result with its text up to the first zero byte. The three
            // calls after it drop their results, and the comparison after the switch requires that
            // they left s alone.
            CheckSame(ExtractFileName(s), ExtractFileName(s).c_str());
            RemoveFileExtension(s);
            ExtractFolderPath(s);
            IsAbsolutePath(s);
            const uint32_t from = in.Byte();
            if (from <= model.size()) {
                // The source lies inside the string's own buffer, so the assignment has to cope
                // with overlap.
                s = s.c_str() + from;
                model.erase(0, from);
            }
            break;
        }
        }
        // Both sides are cut to the same length, so the comparison below still holds.
        if (model.size() > kModelCap) {
            s.SetLength(kModelCap, true);
            model.resize(kModelCap);
        }
        CheckSame(s, model);
    }
    return 0;
}
