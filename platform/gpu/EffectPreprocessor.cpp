/*
 * Expands includes and preprocesses effect text, resolving conditionals and object-like macros and
 * leaving function-like ones to the GLSL compiler. ExpandIncludes pastes files in recursively.
 * Preprocess joins continued lines and feeds each logical line to a LineProcessor, which holds the
 * macro table, the stack of open conditionals and the block comment state. Directive lines update
 * that state, while other lines of active branches go through Substitute. ConditionEvaluator
 * computes #if and #elif from the same table. Includes have to be expanded first, because
 * Preprocess passes #include lines through.
 */
#include "platform/gpu/EffectPreprocessor.h"
#include "platform/gpu/EffectIdentifiers.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>

namespace gpu {
namespace {

// Past this nesting a macro name is left in the text unchanged; no error is raised.
constexpr int kMaxSubstitutionDepth = 16;
// Substitutions per line, and the whole output, are bounded so that macros
// that expand into many copies of each other cannot exhaust memory.
constexpr size_t kSubstitutionBudget = 4096;
// 32 MiB, tested after a line has been added, not while it is being expanded.
constexpr size_t kMaxOutput = size_t(32) << 20;

// A path with '/' separators, "." and ".." folded, for comparing includes.
std::string CanonicalKey(const std::string& path)
{
    std::string p = path;
    std::replace(p.begin(), p.end(), '\\', '/');
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= p.size()) {
        size_t end = p.find('/', start);
        if (end == std::string::npos)
            end = p.size();
        const std::string part = p.substr(start, end - start);
        if (part == "..") {
            // A ".." removes the folder before it; leading ones have nothing to remove and stay.
            // So "fx\Common\..\Lib.fxh" becomes "fx/lib.fxh", while "../a.fxh" keeps its form.
            if (!parts.empty() && parts.back() != "..")
                parts.pop_back();
            else
                parts.push_back(part);
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string key = (!p.empty() && p[0] == '/') ? "/" : "";
    for (size_t i = 0; i < parts.size(); ++i)
        key += (i ? "/" : "") + parts[i];
    // Folding case makes two spellings of one path match in the cycle check. The reader still gets
    // the unfolded path.
    for (char& c : key)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

std::string ResolveInclude(const std::string& includerPath, const std::string& name)
{
    // A leading slash or a drive letter such as "C:" marks a full path; other names are relative
    // to the file that includes them.
    if (!name.empty() && (name[0] == '/' || name[0] == '\\' || (name.size() > 1 && name[1] == ':')))
        return name;
    return EffectPreprocessor::FolderOf(includerPath) + name;
}

// Works depth first: included text is expanded by a recursive call before it is pasted over its
// directive. The stack holds the keys of the files now open, outermost first, and serves both the
// cycle check and the depth check. Conditionals are not evaluated yet, so an include inside a
// skipped branch is read as well.
bool Expand(std::string& text, const std::string& filePath, const EffectPreprocessor::FileReader& reader,
            std::vector<std::string>& stack, std::string* pError)
{
    static const std::string kDirective = "#include";
    size_t pos = 0;
    while (true) {
        const size_t at = text.find(kDirective, pos);
        if (at == std::string::npos)
            return true;
        size_t q = at + kDirective.size();
        while (q < text.size() && text[q] == ' ')
            ++q;
        if (q >= text.size() || text[q] != '"')
            return true;
        const size_t close = text.find('"', q + 1);
        if (close == std::string::npos || close == q + 1)
            return true;
        const std::string path = ResolveInclude(filePath, text.substr(q + 1, close - q - 1));
        const std::string key = CanonicalKey(path);
        if (std::find(stack.begin(), stack.end(), key) != stack.end()) {
            if (pError) {
                *pError = "include cycle: ";
                for (const std::string& s : stack)
                    *pError += s + " -> ";
                *pError += key;
            }
            return false;
        }
        if (int(stack.size()) >= EffectPreprocessor::kMaxIncludeDepth) {
            if (pError)
                *pError = "includes nested too deeply at " + key;
            return false;
        }
        std::string included;
        if (!reader(path, included))
            return true;
        // A key stays on the stack only while its file is being expanded, so including the same
        // file twice side by side is allowed; only nesting it inside itself is a cycle.
        stack.push_back(key);
        // Passing the resolved path makes names inside the included file relative to its own
        // folder.
        if (!Expand(included, path, reader, stack, pError))
            return false;
        stack.pop_back();
        text.replace(at, close + 1 - at, included);
        // Scanning resumes behind the pasted text, which the recursive call has already expanded.
        pos = at + included.size();
    }
}

// A function-like macro is stored without a value, so that #ifdef and defined() can see its name.
struct Macro {
    std::string value;
    bool functionLike = false;
};
using MacroTable = std::map<std::string, Macro, std::less<>>;

// Object-like macros substituted in identifiers outside comments and strings.
// bInComment carries an open block comment from line to line.
std::string Substitute(std::string_view s, const MacroTable& macros, int depth, bool& bInComment,
                       size_t& budget)
{
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        if (bInComment) {
            const size_t end = s.find("*/", i);
            const size_t stop = end == std::string_view::npos ? s.size() : end + 2;
            out.append(s.substr(i, stop - i));
            bInComment = end == std::string_view::npos;
            i = stop;
        } else if (s.compare(i, 2, "//") == 0) {
            out.append(s.substr(i));
            break;
        } else if (s.compare(i, 2, "/*") == 0) {
            out.append("/*");
            bInComment = true;
            i += 2;
        } else if (s[i] == '"') {
            size_t end = s.find('"', i + 1);
            end = end == std::string_view::npos ? s.size() : end + 1;
            out.append(s.substr(i, end - i));
            i = end;
        } else if (IsIdentStart(s[i]) && (i == 0 || !IsIdentChar(s[i - 1]))) {
            // The test of the previous character keeps letters inside numbers from starting a
            // name: the x in 0x1F and the f in 1.0f are copied as they are.
            size_t end = i;
            while (end < s.size() && IsIdentChar(s[end]))
                ++end;
            const std::string_view ident = s.substr(i, end - i);
            const auto it = macros.find(ident);
            // Nested calls share the budget by reference, so it counts the replacements of the
            // whole line, not those of one macro.
            if (it != macros.end() && !it->second.functionLike && depth < kMaxSubstitutionDepth && budget > 0) {
                --budget;
                // The nested call gets a copy of the table without this name. With A defined as B
                // and B as A, the text A becomes B, then A again, and stops there because both
                // names are gone.
                MacroTable inner = macros;
                inner.erase(std::string(ident)); // a macro never expands inside itself
                // A comment opened inside a macro value must not change the comment state of the
                // line.
                bool bNested = false;
                out += Substitute(it->second.value, inner, depth + 1, bNested, budget);
            } else {
                out.append(ident);
            }
            i = end;
        } else {
            out += s[i++];
        }
    }
    return out;
}

// The expression of #if and #elif.
class ConditionEvaluator {
public:
    ConditionEvaluator(std::string_view text, const MacroTable& macros) : m_macros(macros)
    {
        // This has to come before substitution, which would replace the very name being asked
        // about: with A set to 0, defined(A) must give 1 and not turn into defined(0).
        m_text = ResolveDefined(text);
        bool bComment = false;
        size_t budget = kSubstitutionBudget;
        m_text = Substitute(m_text, macros, 0, bComment, budget);
    }

    // Parses by recursive descent, one method per precedence level, from Or as the loosest down to
    // Primary. Text left over at the end, such as an operator the parser does not know, makes this
    // return false. With A defined and B set to 3, "defined(A) && B > 2" becomes "1 && 3 > 2" and
    // gives 1.
    bool Evaluate(long long& value)
    {
        value = Or();
        Skip();
        return m_bOk && m_pos == m_text.size();
    }

private:
    std::string ResolveDefined(std::string_view text) const
    {
        std::string out;
        size_t i = 0;
        while (i < text.size()) {
            if (IsIdentStart(text[i])) {
                size_t end = i;
                while (end < text.size() && IsIdentChar(text[end]))
                    ++end;
                const std::string_view ident = text.substr(i, end - i);
                if (ident != "defined") {
                    out.append(ident);
                    i = end;
                    continue;
                }
                size_t p = end;
                while (p < text.size() && std::isspace(static_cast<unsigned char>(text[p])))
                    ++p;
                const bool paren = p < text.size() && text[p] == '(';
                if (paren)
                    ++p;
                while (p < text.size() && std::isspace(static_cast<unsigned char>(text[p])))
                    ++p;
                size_t nameEnd = p;
                while (nameEnd < text.size() && IsIdentChar(text[nameEnd]))
                    ++nameEnd;
                // The spaces keep the digit from merging with neighbouring text.
                out += m_macros.count(text.substr(p, nameEnd - p)) ? " 1 " : " 0 ";
                p = nameEnd;
                if (paren) {
                    while (p < text.size() && std::isspace(static_cast<unsigned char>(text[p])))
                        ++p;
                    if (p < text.size() && text[p] == ')')
                        ++p;
                }
                i = p;
            } else {
                out += text[i++];
            }
        }
        return out;
    }

    void Skip()
    {
        while (m_pos < m_text.size() && std::isspace(static_cast<unsigned char>(m_text[m_pos])))
            ++m_pos;
    }
    bool Accept(std::string_view op)
    {
        // Matches by prefix and moves on only after a match, so callers have to try a longer
        // operator before a shorter one that begins it.
        Skip();
        if (m_text.compare(m_pos, op.size(), op) != 0)
            return false;
        m_pos += op.size();
        return true;
    }
    long long Or()
    {
        long long v = And();
        // The call stands on the left so that the right operand is parsed even when v already
        // decides the result; the other order would short-circuit and leave its text unread.
        while (Accept("||"))
            v = (And() != 0) || v;
        return v;
    }
    long long And()
    {
        long long v = Equality();
        // As in Or, the parsing call comes first so that it runs even when v is 0.
        while (Accept("&&"))
            v = (Equality() != 0) && v;
        return v;
    }
    long long Equality()
    {
        long long v = Relational();
        while (true) {
            if (Accept("=="))
                v = v == Relational();
            else if (Accept("!="))
                v = v != Relational();
            else
                return v;
        }
    }
    long long Relational()
    {
        long long v = Additive();
        while (true) {
            // The two-character forms go first, otherwise "a <= b" would match < and then fail at
            // the =. Chains run from left to right: 3 > 2 > 1 becomes 1 > 1, which is 0.
            if (Accept("<="))
                v = v <= Additive();
            else if (Accept(">="))
                v = v >= Additive();
            else if (Accept("<"))
                v = v < Additive();
            else if (Accept(">"))
                v = v > Additive();
            else
                return v;
        }
    }
    // Wrapping arithmetic: overflow in a data file must not be undefined.
    long long Additive()
    {
        long long v = Unary();
        while (true) {
            if (Accept("+"))
                v = (long long)((unsigned long long)v + (unsigned long long)Unary());
            else if (Accept("-"))
                v = (long long)((unsigned long long)v - (unsigned long long)Unary());
            else
                return v;
        }
    }
    long long Unary()
    {
        // Bounds the recursion, as nested parentheses come back here through Primary and Or. The
        // count falls again on return, so a long flat sum does not reach the limit.
        if (++m_depth > 64) {
            m_bOk = false;
            return 0;
        }
        long long v = 0;
        if (Accept("!"))
            v = !Unary();
        else if (Accept("-"))
            v = (long long)(0ull - (unsigned long long)Unary());
        else
            v = Primary();
        --m_depth;
        return v;
    }
    long long Primary()
    {
        Skip();
        if (Accept("(")) {
            const long long v = Or();
            if (!Accept(")"))
                m_bOk = false;
            return v;
        }
        if (m_pos < m_text.size() && std::isdigit(static_cast<unsigned char>(m_text[m_pos]))) {
            char* end = nullptr;
            // Base 0 accepts the C prefixes: 0x10 is 16 and 010 is 8.
            const long long v = std::strtoll(m_text.c_str() + m_pos, &end, 0);
            m_pos = size_t(end - m_text.c_str());
            while (m_pos < m_text.size() && IsIdentChar(m_text[m_pos])) // suffixes such as 1u
                ++m_pos;
            return v;
        }
        // Substitution has already run, so a name still present is undefined, function-like, or
        // left behind by the expansion limits.
        if (m_pos < m_text.size() && IsIdentStart(m_text[m_pos])) {
            while (m_pos < m_text.size() && IsIdentChar(m_text[m_pos]))
                ++m_pos;
            return 0; // an unknown name counts as 0
        }
        // An empty expression ends here too, so #if on a macro defined without a value is reported
        // as bad, while #ifdef accepts it.
        m_bOk = false;
        return 0;
    }

    const MacroTable& m_macros;
    std::string m_text;
    size_t m_pos = 0;
    int m_depth = 0;
    bool m_bOk = true;
};

// One open #if block. Whether the parent is active is fixed when the block opens, so a block
// inside a skipped branch stays inactive through its #elif and #else branches.
struct Conditional {
    bool parentActive = true;
    bool taken = false;   // some branch was active
    bool active = false;
    bool sawElse = false;
};

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

// Cuts the identifier off the front of s and returns it. What follows stays in s with its leading
// blanks, which Define relies on. The result is empty when s starts with another character; a
// leading digit is accepted, so callers that mind must check.
std::string_view ReadIdent(std::string_view& s)
{
    s = Trim(s);
    size_t end = 0;
    while (end < s.size() && IsIdentChar(s[end]))
        ++end;
    const std::string_view ident = s.substr(0, end);
    s.remove_prefix(end);
    return ident;
}

class LineProcessor {
public:
    // Lines have to arrive in text order, with Finish after the last one. The output string and
    // the error string are held by reference and pointer and must outlive this object.
    LineProcessor(const std::vector<EffectDefine>& defines, std::string& out, std::string* pError)
        : m_out(out), m_pError(pError)
    {
        // These act like #define lines placed before the text: a later entry, or a #define in the
        // text, replaces the value of the same name.
        for (const EffectDefine& d : defines)
            m_macros[d.name] = Macro{d.value, false};
    }

    bool Line(std::string_view line, int number, int lineCount)
    {
        const std::string_view trimmed = Trim(line);
        // Inside an open block comment a leading # is plain text.
        if (!m_bInComment && !trimmed.empty() && trimmed[0] == '#') {
            std::string_view rest = trimmed.substr(1);
            const std::string_view directive = ReadIdent(rest);
            if (Directive(directive, rest, line, number)) {
                // Consumed directives and skipped lines still emit their newlines, so output lines
                // keep their source numbers and later messages point to the right place.
                m_out.append(size_t(lineCount), '\n');
                return m_bOk;
            }
        }
        if (Active()) {
            size_t budget = kSubstitutionBudget;
            m_out += Substitute(line, m_macros, 0, m_bInComment, budget);
            if (m_out.size() > kMaxOutput)
                Fail(number, "macro expansion too large");
        }
        m_out.append(size_t(lineCount), '\n');
        return m_bOk;
    }

    bool Finish()
    {
        // The line was stored when the stack last went from empty to one entry, so the message
        // names the outermost open block.
        if (m_bOk && !m_stack.empty())
            Fail(m_stackLine, "#if without #endif");
        return m_bOk;
    }

private:
    bool Active() const { return m_stack.empty() || m_stack.back().active; }

    void Fail(int line, const std::string& what)
    {
        // Only the first error is written; later ones leave its message alone.
        if (m_bOk && m_pError)
            *m_pError = "(" + std::to_string(line) + "): " + what;
        m_bOk = false;
    }

    bool Condition(std::string_view expr, int line)
    {
        long long value = 0;
        ConditionEvaluator eval(expr, m_macros);
        if (!eval.Evaluate(value))
            Fail(line, "bad #if expression '" + std::string(Trim(expr)) + "'");
        return value != 0;
    }

    void Push(bool condition, int line)
    {
        Conditional c;
        // Must be read before the push, while the enclosing block is still on top of the stack.
        c.parentActive = Active();
        c.active = c.parentActive && condition;
        c.taken = c.active;
        if (m_stack.empty())
            m_stackLine = line;
        m_stack.push_back(c);
    }

    // True when the line was a directive of ours (consumed).
    bool Directive(std::string_view name, std::string_view rest, std::string_view line, int number)
    {
        // Conditionals come before the Active test so that blocks nested in a skipped branch still
        // push and pop; otherwise an inner #endif would close the outer block.
        if (name == "ifdef" || name == "ifndef") {
            const bool defined = m_macros.count(ReadIdent(rest)) != 0;
            Push(name == "ifdef" ? defined : !defined, number);
        } else if (name == "if") {
            // An expression in skipped code is not evaluated, so a malformed one there raises no
            // error.
            Push(Active() && Condition(rest, number), number);
        } else if (name == "elif" || name == "else") {
            if (m_stack.empty() || m_stack.back().sawElse) {
                Fail(number, "#" + std::string(name) + " without #if");
                return true;
            }
            Conditional& c = m_stack.back();
            // The expression is evaluated only while no earlier branch was taken. After "#if 1", a
            // following "#elif X" is not even parsed, and the #else stays inactive too.
            const bool condition = name == "else" || (c.parentActive && !c.taken && Condition(rest, number));
            c.sawElse = name == "else";
            c.active = c.parentActive && !c.taken && condition;
            c.taken = c.taken || c.active;
        } else if (name == "endif") {
            if (m_stack.empty())
                Fail(number, "#endif without #if");
            else
                m_stack.pop_back();
        } else if (!Active()) {
            return true; // every other directive of a skipped branch is dropped
        } else if (name == "define") {
            return Define(rest, line, number);
        } else if (name == "undef") {
            m_macros.erase(std::string(ReadIdent(rest)));
        } else if (name == "error") {
            Fail(number, "#error" + std::string(rest));
        } else {
            // Returning false makes Line treat the directive as ordinary text, so macros in it are
            // substituted as well.
            return false; // #version, #extension, #pragma, #line and #include belong to the text
        }
        return true;
    }

    bool Define(std::string_view rest, std::string_view line, int number)
    {
        const std::string_view ident = ReadIdent(rest);
        if (ident.empty() || !IsIdentStart(ident[0])) {
            Fail(number, "bad #define");
            return true;
        }
        // The parenthesis has to touch the name: "F(x)" is function-like, while "F (1)" defines F
        // as the object-like value (1).
        if (!rest.empty() && rest[0] == '(') {
            m_macros[std::string(ident)] = Macro{std::string(), true};
            return false; // the GLSL compiler expands function-like macros
        }
        std::string value(Trim(rest));
        // A trailing comment must go, or it would swallow the rest of each line using the macro:
        // with "#define N 4 // lights", "a[N];" would become "a[4 // lights];".
        const size_t comment = value.find("//");
        if (comment != std::string::npos)
            value = std::string(Trim(std::string_view(value).substr(0, comment)));
        m_macros[std::string(ident)] = Macro{value, false};
        (void)line;
        return true;
    }

    MacroTable m_macros;
    std::vector<Conditional> m_stack;
    int m_stackLine = 0;
    bool m_bInComment = false;
    bool m_bOk = true;
    std::string& m_out;
    std::string* m_pError;
};

} // namespace

std::string EffectPreprocessor::FolderOf(const std::string& path)
{
    // The slash is kept so that a name can be appended directly: "fx/sky.fx" gives "fx/", and a
    // bare file name gives an empty string.
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool EffectPreprocessor::ExpandIncludes(std::string& text, const std::string& filePath, const FileReader& reader,
                                        std::string* pError)
{
    // Starting with the top file's own key catches a file that includes itself, and makes that
    // file count towards the depth limit.
    std::vector<std::string> stack{CanonicalKey(filePath)};
    return Expand(text, filePath, reader, stack, pError);
}

bool EffectPreprocessor::Preprocess(std::string_view text, const std::vector<EffectDefine>& defines,
                                    std::string& out, std::string* pError)
{
    out.clear();
    out.reserve(text.size());
    LineProcessor processor(defines, out, pError);
    size_t pos = 0;
    int number = 1;
    while (pos < text.size()) {
        // A backslash at the end of a line continues it.
        std::string logical;
        int lines = 0;
        while (pos < text.size()) {
            size_t end = text.find('\n', pos);
            const bool last = end == std::string_view::npos;
            if (last)
                end = text.size();
            std::string_view piece = text.substr(pos, end - pos);
            // The carriage return has to go before the backslash test, or continuations in files
            // with CRLF endings would be missed.
            if (!piece.empty() && piece.back() == '\r')
                piece.remove_suffix(1);
            pos = last ? end : end + 1;
            ++lines;
            // A backslash at the very end of the text has nothing to join and is kept. For
            // "#define N 1 \" followed by "+ 2", the logical line is "#define N 1 + 2" and lines
            // is 2.
            if (!piece.empty() && piece.back() == '\\' && pos < text.size()) {
                logical.append(piece.substr(0, piece.size() - 1));
                continue;
            }
            logical.append(piece);
            break;
        }
        // Errors carry the number of the first physical line of a joined group; the count then
        // advances by the whole group.
        if (!processor.Line(logical, number, lines))
            return false;
        number += lines;
    }
    return processor.Finish();
}

} // namespace gpu
