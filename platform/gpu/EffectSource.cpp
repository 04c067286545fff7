/*
 * Turns preprocessed effect text into an EffectDesc by recursive descent, in one pass and without
 * a separate tokenizer. Parse makes a Parser whose Run looks at the start of each top-level item
 * and hands it to the method for a directive, parameter, code block or technique; these call the
 * small readers for words, values and punctuation. The methods share one cursor with its line
 * number and one success flag. The first failure clears the flag for good and the parsing loops
 * stop on it, so a reader's result means something only while the flag is set.
 */
#include "platform/gpu/EffectSource.h"
#include "platform/gpu/EffectIdentifiers.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace gpu {
namespace {

struct TypeInfo {
    const char* name;
    EffectParamClass cls;
    uint8_t rows, columns;
};

// Vectors are one row of 2 to 4 columns; scalars, strings and textures are 1x1. ComponentCount
// multiplies the two numbers, so a float4x3 holds 12 values per element.
constexpr TypeInfo kTypes[] = {
    {"bool", EffectParamClass::Bool, 1, 1},        {"int", EffectParamClass::Int, 1, 1},
    {"int2", EffectParamClass::Int, 1, 2},         {"int3", EffectParamClass::Int, 1, 3},
    {"int4", EffectParamClass::Int, 1, 4},         {"float", EffectParamClass::Float, 1, 1},
    {"float2", EffectParamClass::Float, 1, 2},     {"float3", EffectParamClass::Float, 1, 3},
    {"float4", EffectParamClass::Float, 1, 4},     {"float3x3", EffectParamClass::Float, 3, 3},
    {"float4x3", EffectParamClass::Float, 4, 3},   {"float4x4", EffectParamClass::Float, 4, 4},
    {"string", EffectParamClass::String, 1, 1},    {"texture", EffectParamClass::Texture2D, 1, 1},
    {"texture2D", EffectParamClass::Texture2D, 1, 1}, {"textureCUBE", EffectParamClass::TextureCube, 1, 1},
    {"texture3D", EffectParamClass::Texture3D, 1, 1},
};

// Matches the whole name, case included, so the order of the table does not matter. Null means the
// word is no type, which Parameter reports.
const TypeInfo* FindType(std::string_view name)
{
    for (const TypeInfo& t : kTypes)
        if (name == t.name)
            return &t;
    return nullptr;
}

class Parser {
public:
    Parser(std::string_view text, EffectDesc& desc, std::string* pError)
        : m_text(text), m_desc(desc), m_pError(pError)
    {
    }

    // Clears the result first, so a reused EffectDesc keeps nothing old. After a failure it still
    // holds the items parsed before the error; a parameter or technique is added only once it is
    // complete.
    bool Run()
    {
        m_desc = EffectDesc{};
        while (m_bOk) {
            SkipSpace();
            if (m_pos >= m_text.size())
                break;
            if (m_text[m_pos] == '#') {
                TopLevelDirective();
                continue;
            }
            const std::string word = Ident();
            if (word == "technique")
                Technique();
            else if (word == "glsl")
                CodeBlock(m_desc.sharedCode, nullptr, true);
            else if (!word.empty())
                Parameter(word);
            else
                Fail("unexpected '" + std::string(1, m_text[m_pos]) + "'");
        }
        if (m_bOk && m_desc.techniques.empty())
            Fail("no technique");
        return m_bOk;
    }

private:
    // Only the first failure writes the reason, since later ones may just follow from it. The line
    // is the cursor's, often that of the next token, because the readers skip space before they
    // look.
    void Fail(const std::string& what)
    {
        if (m_bOk && m_pError)
            *m_pError = "(" + std::to_string(m_line) + "): " + what;
        m_bOk = false;
    }

    // Text that may span lines (block comments, strings, code blocks) has to be passed through
    // here, or m_line drifts and later messages and #line markers are wrong.
    void Advance()
    {
        if (m_text[m_pos] == '\n')
            ++m_line;
        ++m_pos;
    }

    // A line comment stops before its newline, so the next turn counts it. A block comment without
    // an end runs to the end of the text and raises no error here.
    void SkipSpace()
    {
        while (m_pos < m_text.size()) {
            const char c = m_text[m_pos];
            if (std::isspace(static_cast<unsigned char>(c))) {
                Advance();
            } else if (m_text.compare(m_pos, 2, "//") == 0) {
                while (m_pos < m_text.size() && m_text[m_pos] != '\n')
                    ++m_pos;
            } else if (m_text.compare(m_pos, 2, "/*") == 0) {
                const size_t end = m_text.find("*/", m_pos + 2);
                const size_t stop = end == std::string_view::npos ? m_text.size() : end + 2;
                while (m_pos < stop)
                    Advance();
            } else {
                return;
            }
        }
    }

    std::string Ident()
    {
        SkipSpace();
        if (m_pos >= m_text.size() || !IsIdentStart(m_text[m_pos]))
            return {};
        const size_t start = m_pos;
        while (m_pos < m_text.size() && IsIdentChar(m_text[m_pos]))
            ++m_pos;
        return std::string(m_text.substr(start, m_pos - start));
    }

    std::string ExpectIdent(const char* what)
    {
        std::string s = Ident();
        if (s.empty())
            Fail(std::string("expected ") + what);
        return s;
    }

    bool Accept(char c)
    {
        SkipSpace();
        if (m_pos < m_text.size() && m_text[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }

    void Expect(char c)
    {
        if (!Accept(c))
            Fail(std::string("expected '") + c + "'");
    }

    void TopLevelDirective()
    {
        // Without a final newline find returns npos, which min turns into the end of the text. The
        // newline itself is left for SkipSpace to count.
        const size_t end = std::min(m_text.find('\n', m_pos), m_text.size());
        m_desc.sharedCode += "#line " + std::to_string(m_line) + "\n";
        m_desc.sharedCode.append(m_text.substr(m_pos, end - m_pos));
        m_desc.sharedCode += '\n';
        m_pos = end;
    }

    // A value: number, identifier, "string" or a {list} of them.
    std::string Scalar()
    {
        SkipSpace();
        if (m_pos >= m_text.size()) {
            Fail("expected a value");
            return {};
        }
        // The next quote ends the string; there are no escapes, and the quotes are dropped. An
        // empty result is therefore valid, and failure shows in m_bOk, not in the returned text.
        if (m_text[m_pos] == '"') {
            const size_t end = m_text.find('"', m_pos + 1);
            if (end == std::string_view::npos) {
                Fail("unterminated string");
                return {};
            }
            std::string s(m_text.substr(m_pos + 1, end - m_pos - 1));
            while (m_pos <= end)
                Advance();
            return s;
        }
        // Takes the longest run of these characters without checking its form: -1.5e+3 is one
        // value, and so is 1+2, which Number refuses later.
        const size_t start = m_pos;
        while (m_pos < m_text.size() &&
               (IsIdentChar(m_text[m_pos]) || m_text[m_pos] == '.' || m_text[m_pos] == '-' || m_text[m_pos] == '+'))
            ++m_pos;
        if (start == m_pos)
            Fail("expected a value");
        return std::string(m_text.substr(start, m_pos - start));
    }

    // Flattens nested lists in reading order: {{1,2},{3,4}} gives 1, 2, 3, 4, so the shape of the
    // rows is not checked. A bare value gives a list of one, {} an empty list, and a comma before
    // the closing brace is accepted.
    std::vector<std::string> Values()
    {
        std::vector<std::string> values;
        if (!Accept('{')) {
            values.push_back(Scalar());
            return values;
        }
        while (m_bOk && !Accept('}')) {
            if (Accept('{')) { // nested rows of a matrix or an array of vectors
                // Gives the brace back, because the recursive call must see it to read a list.
                // m_line stays right, as a brace is no newline.
                --m_pos;
                for (std::string& v : Values())
                    values.push_back(std::move(v));
            } else {
                values.push_back(Scalar());
            }
            if (!Accept(',')) {
                Expect('}');
                break;
            }
        }
        return values;
    }

    // Without a '<' the list is empty and no error arises, which makes annotations optional for
    // the callers. Each entry needs its ';', the last one too.
    std::vector<EffectAnnotation> Annotations()
    {
        std::vector<EffectAnnotation> list;
        if (!Accept('<'))
            return list;
        while (m_bOk && !Accept('>')) {
            EffectAnnotation a;
            a.type = ExpectIdent("an annotation type");
            if (m_bOk && a.type != "string" && a.type != "int" && a.type != "float" && a.type != "bool")
                Fail("bad annotation type '" + a.type + "'");
            a.name = ExpectIdent("an annotation name");
            Expect('=');
            if (m_bOk)
                a.value = Scalar();
            Expect(';');
            list.push_back(std::move(a));
        }
        return list;
    }

    // Succeeds only when the whole text is a number: 1.5f loses its suffix and gives 1.5, while
    // 0x1F keeps the F as a hex digit and gives 31. 1e999 is refused through errno, which strtod
    // sets but does not clear, hence the reset.
    bool Number(const std::string& s, double& value)
    {
        if (s == "true" || s == "false") {
            value = s == "true";
            return true;
        }
        std::string digits = s;
        if (!digits.empty() && (digits.back() == 'f' || digits.back() == 'F') &&
            digits.find_first_of("xX") == std::string::npos)
            digits.pop_back();
        errno = 0;
        char* end = nullptr;
        value = std::strtod(digits.c_str(), &end);
        return !digits.empty() && end && *end == '\0' && errno == 0;
    }

    // The first word is already consumed. The optional parts are tried in a fixed order (array
    // size, semantic, annotations, default), so annotations written after the default fail at the
    // ';'.
    void Parameter(const std::string& first)
    {
        EffectParameterDesc p;
        p.line = m_line;
        std::string typeName = first;
        if (first == "shared" || first == "uniform") {
            p.shared = first == "shared";
            typeName = ExpectIdent("a type");
        }
        const TypeInfo* type = FindType(typeName);
        if (!type) {
            Fail("unknown type '" + typeName + "'");
            return;
        }
        p.cls = type->cls;
        p.rows = type->rows;
        p.columns = type->columns;
        p.name = ExpectIdent("a parameter name");
        if (m_bOk && Accept('[')) {
            double n = 0;
            // The last test refuses fractions: 2.5 converts to 2, which no longer compares equal.
            if (!Number(Scalar(), n) || n < 1 || n > EffectSource::kMaxArraySize || n != double(uint32_t(n)))
                Fail("bad array size");
            p.arraySize = uint32_t(n);
            Expect(']');
        }
        if (m_bOk && Accept(':'))
            p.semantic = ExpectIdent("a semantic");
        if (m_bOk)
            p.annotations = Annotations();
        if (m_bOk && Accept('='))
            Default(p, Values());
        Expect(';');
        for (const EffectParameterDesc& other : m_desc.parameters)
            if (m_bOk && other.name == p.name)
                Fail("parameter '" + p.name + "' declared twice");
        if (m_bOk)
            m_desc.parameters.push_back(std::move(p));
    }

    // Stores the values flat and without padding, so floats or ints may end up shorter than
    // ComponentCount. Only an excess is an error: a float4x4[2] takes up to 4 * 4 * 2 = 32 values.
    void Default(EffectParameterDesc& p, const std::vector<std::string>& values)
    {
        if (!m_bOk)
            return;
        if (p.IsTexture()) {
            Fail("a texture takes no default");
            return;
        }
        if (p.cls == EffectParamClass::String) {
            p.text = values.empty() ? std::string() : values[0];
            return;
        }
        if (values.size() > p.ComponentCount()) {
            Fail("too many values for '" + p.name + "'");
            return;
        }
        for (const std::string& v : values) {
            double d = 0;
            if (!Number(v, d)) {
                Fail("bad number '" + v + "'");
                return;
            }
            // Bools go to ints as well, true as 1. Large values are clamped first because casting
            // them would be undefined: 0xFFFFFFFF reads as 4294967295 and is stored as 2147483647.
            // Fractions are cut, 2.7 to 2.
            if (p.cls == EffectParamClass::Float)
                p.floats.push_back(float(d));
            else
                p.ints.push_back(d >= 2147483647.0 ? 2147483647 : d <= -2147483648.0 ? INT32_MIN : int32_t(d));
        }
    }

    // Copies the text between balanced braces; comments and strings may hold braces.
    void CodeBlock(std::string& code, int* pLine, bool bAppend)
    {
        Expect('{');
        if (!m_bOk)
            return;
        const int line = m_line;
        const size_t start = m_pos;
        int depth = 1;
        while (m_pos < m_text.size() && depth > 0) {
            // Jumps over the comment so that its braces are not counted. It still reaches the
            // output, which is cut from the source text in one piece.
            if (m_text.compare(m_pos, 2, "//") == 0 || m_text.compare(m_pos, 2, "/*") == 0) {
                SkipSpace();
                continue;
            }
            const char c = m_text[m_pos];
            depth += c == '{' ? 1 : c == '}' ? -1 : 0;
            Advance();
        }
        if (depth) {
            Fail("unterminated code block");
            return;
        }
        // The cursor is past the closing brace, so the -1 leaves that brace out. The marker makes
        // even an empty block non-empty text, which lets Pass use empty() to tell whether a block
        // was given.
        const std::string body = "#line " + std::to_string(line) + "\n" +
                                 std::string(m_text.substr(start, m_pos - 1 - start)) + "\n";
        // Shared blocks pile up in file order along with the top-level directives; a second vertex
        // or fragment block in a pass replaces the first.
        if (bAppend)
            code += body;
        else
            code = body;
        if (pLine)
            *pLine = line;
    }

    void Pass(EffectTechniqueDesc& technique)
    {
        EffectPassDesc pass;
        pass.name = Ident(); // passes may be anonymous
        pass.annotations = Annotations();
        Expect('{');
        while (m_bOk && !Accept('}')) {
            // Accept has already skipped to the next word, so this is the line of the state's
            // name.
            const int line = m_line;
            const std::string word = ExpectIdent("a state or code block");
            if (!m_bOk)
                break;
            if (word == "vertex") {
                CodeBlock(pass.vertexCode, &pass.vertexLine, false);
            } else if (word == "fragment") {
                CodeBlock(pass.fragmentCode, &pass.fragmentLine, false);
            } else {
                // Any other word is taken as a state. Neither its name nor its value is checked
                // here; both are kept as text.
                Expect('=');
                EffectStateDesc state{word, m_bOk ? Scalar() : std::string(), line};
                Expect(';');
                pass.states.push_back(std::move(state));
            }
        }
        if (m_bOk && (pass.vertexCode.empty() || pass.fragmentCode.empty()))
            Fail("pass '" + pass.name + "' needs vertex and fragment code");
        // Runs after a failure too, but Technique then drops the whole technique.
        technique.passes.push_back(std::move(pass));
    }

    // The body may hold passes only, at least one. Technique names must be unique; pass names are
    // not compared.
    void Technique()
    {
        EffectTechniqueDesc technique;
        technique.name = ExpectIdent("a technique name");
        technique.annotations = Annotations();
        Expect('{');
        while (m_bOk && !Accept('}')) {
            if (ExpectIdent("'pass'") != "pass" && m_bOk)
                Fail("expected 'pass'");
            if (m_bOk)
                Pass(technique);
        }
        if (m_bOk && technique.passes.empty())
            Fail("technique '" + technique.name + "' has no pass");
        for (const EffectTechniqueDesc& other : m_desc.techniques)
            if (m_bOk && other.name == technique.name)
                Fail("technique '" + technique.name + "' declared twice");
        if (m_bOk)
            m_desc.techniques.push_back(std::move(technique));
    }

    std::string_view m_text;
    EffectDesc& m_desc;
    std::string* m_pError;
    // Offset of the next unread character; m_line is the line it stands on, counted from 1, so the
    // two must move together.
    size_t m_pos = 0;
    int m_line = 1;
    bool m_bOk = true;
};

} // namespace

// Strings give an empty result, and an array size is not part of the type. A float4x3 has 4 rows
// and 3 columns and becomes mat4x3, four columns of three, so row-major values already lie in
// GLSL's column order.
std::string EffectParameterDesc::GlslType() const
{
    switch (cls) {
    case EffectParamClass::Bool: return "bool";
    case EffectParamClass::Int: return columns == 1 ? "int" : "ivec" + std::to_string(columns);
    case EffectParamClass::Texture2D: return "sampler2D";
    case EffectParamClass::TextureCube: return "samplerCube";
    case EffectParamClass::Texture3D: return "sampler3D";
    case EffectParamClass::String: return {};
    case EffectParamClass::Float: break;
    }
    if (rows == 1)
        return columns == 1 ? "float" : "vec" + std::to_string(columns);
    // Rows become columns: GLSL's matCxR has C columns of R components.
    return rows == columns ? "mat" + std::to_string(rows) : "mat" + std::to_string(rows) + "x" + std::to_string(columns);
}

// The text has to live only for this call, as the result holds copies. pError may be null.
bool EffectSource::Parse(std::string_view text, EffectDesc& desc, std::string* pError)
{
    return Parser(text, desc, pError).Run();
}

} // namespace gpu
