// The text stages of effect compilation: preprocessing, include expansion,
// parsing and the compiled form.
#include "platform/gpu/EffectCompiler.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace gpu;

// Exercises the text side of effects without a GL device: macros and conditionals first, then
// include expansion, the parser, and the serialized form. Most tests run a table of short sources
// against the exact output or error text expected. Preprocessed supports the first table by
// dropping empty lines and ending each kept line with '|', so "a\n\nb" compares as "a|b|". The
// include tests read from a map of file texts in place of a disk, and one sample effect, kEffect,
// feeds both the parser test and the round trip.
std::string Preprocessed(const std::string& text, const std::vector<EffectDefine>& defines = {})
{
    std::string out, error;
    EXPECT_TRUE(EffectPreprocessor::Preprocess(text, defines, out, &error)) << error;
    // Compare without the blank lines that keep line numbers.
    std::string compact;
    size_t pos = 0;
    while (pos < out.size()) {
        // The last line may lack a newline; find then returns npos and the minimum turns it into
        // the end of the text.
        const size_t end = std::min(out.find('\n', pos), out.size());
        if (end > pos)
            compact += out.substr(pos, end - pos) + "|";
        pos = end + 1;
    }
    return compact;
}

TEST(EffectPreprocessor, DefinesAndConditionals)
{
    // Only whole identifiers are replaced: with N defined as 4, NN and N_ stay as they are, and so
    // does text in comments and string literals. Macros that name each other stop when they come
    // back to a name already being expanded, so A goes to B and back to A. Macros with parameters,
    // #version and #extension pass through unchanged. With ANISOTROPYVALUE 4 the first condition
    // fails on 4 >= 8 and the #elif is taken.
    const struct {
        const char* text;
        std::vector<EffectDefine> defines;
        const char* expected;
    } cases[] = {
        {"#ifdef USE_FOG\nfog\n#else\nclear\n#endif\n", {{"USE_FOG", ""}}, "fog|"},
        {"#ifdef USE_FOG\nfog\n#else\nclear\n#endif\n", {}, "clear|"},
        {"#ifndef A\nna\n#endif\n", {}, "na|"},
        {"#define N 4\nint x = N; // N\nNN N_ N\n", {}, "int x = 4; // N|NN N_ 4|"},
        {"#if ANISOTROPYVALUE >= 8 && defined(USE_MSAA)\nhigh\n#elif ANISOTROPYVALUE == 4\nfour\n#else\nlow\n#endif\n",
         {{"ANISOTROPYVALUE", "4"}, {"USE_MSAA", ""}}, "four|"},
        {"#if ANISOTROPYVALUE >= 8 && defined USE_MSAA\nhigh\n#endif\n", {{"ANISOTROPYVALUE", "16"}, {"USE_MSAA", ""}},
         "high|"},
        {"#if !defined(X) || (1 - 1)\nyes\n#endif\n", {}, "yes|"},
        {"#ifdef A\n#ifdef B\nab\n#else\na\n#endif\n#else\nnone\n#endif\n", {{"A", ""}}, "a|"},
        {"#define A B\n#define B A\nA B\n", {}, "A B|"},
        {"#define F(x) (x * 2)\nF(3)\n", {}, "#define F(x) (x * 2)|F(3)|"},
        {"#define S 1\n#undef S\nS\n", {}, "S|"},
        {"#define LONG 1 + \\\n 2\nLONG\n", {}, "1 +  2|"},
        {"/* #define X 1\n*/ X\n", {}, "/* #define X 1|*/ X|"},
        {"#version 330\n#extension GL_foo : enable\n", {}, "#version 330|#extension GL_foo : enable|"},
        {"\"N\" N\n", {{"N", "5"}}, "\"N\" 5|"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Preprocessed(c.text, c.defines), c.expected) << c.text;
}

TEST(EffectPreprocessor, ErrorsNameTheirLine)
{
    // An #if left open is reported at the line of the #if, not at the end of the text. A second
    // #else in one block gives the same message as an #else with no block at all.
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"a\n#endif\n", "(2): #endif without #if"},
        {"#if 1\n", "(1): #if without #endif"},
        {"#else\n", "(1): #else without #if"},
        {"#if 1\n#else\n#else\n#endif\n", "(3): #else without #if"},
        {"#if (1\n#endif\n", "(1): bad #if expression"},
        {"#define\n", "(1): bad #define"},
        {"x\n#error stop here\n", "(2): #error stop here"},
    };
    for (const auto& c : cases) {
        std::string out, error;
        EXPECT_FALSE(EffectPreprocessor::Preprocess(c.text, {}, out, &error)) << c.text;
        // rfind from position 0 can match only at the start, so this checks a prefix and lets more
        // text follow.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
}

TEST(EffectPreprocessor, MacrosThatMultiplyStayBounded)
{
    std::string text;
    // Defines A as "B B", B as "C C" and so on up to Y as "Z Z". Those 25 doublings would turn the
    // single A into 2^25 = 33,554,432 copies of Z.
    for (char c = 'A'; c < 'Z'; ++c)
        text += std::string("#define ") + c + " " + char(c + 1) + " " + char(c + 1) + "\n";
    text += "A\n";
    std::string out, error;
    // The result is left unchecked: refusing the text and stopping the expansion early are both
    // acceptable, as long as the output stays under 1 MiB.
    EffectPreprocessor::Preprocess(text, {}, out, &error);
    EXPECT_LT(out.size(), size_t(1) << 20);
}

// Supplies include files from memory. A test fills m_files and hands Reader() to ExpandIncludes.
class Includes : public ::testing::Test {
protected:
    // The lambda captures the fixture and looks the path up when called, so files added after
    // Reader() are found too. A path missing from the map returns false and leaves the text alone.
    EffectPreprocessor::FileReader Reader()
    {
        return [this](const std::string& path, std::string& text) {
            const auto it = m_files.find(path);
            if (it == m_files.end())
                return false;
            text = it->second;
            return true;
        };
    }
    // Looked up by the exact string the expander builds, with case and ".." parts kept.
    std::map<std::string, std::string> m_files;
};

TEST_F(Includes, ExpandRelativeToTheIncludingFile)
{
    // The keys show how paths are joined: the directory of the including file plus the name as
    // written, with ".." not collapsed. The nested file is looked up from one.fxh's directory, not
    // from main.fx's.
    m_files["fx/a/../inc/one.fxh"] = "1 #include \"two/two.fxh\" 1";
    m_files["fx/a/../inc/two/two.fxh"] = "2";
    std::string text = "#include \"../inc/one.fxh\"!";
    std::string error;
    ASSERT_TRUE(EffectPreprocessor::ExpandIncludes(text, "fx/a/main.fx", Reader(), &error)) << error;
    EXPECT_EQ(text, "1 2 1!");
}

TEST_F(Includes, CyclesAndDeepNestingFail)
{
    m_files["a.fxh"] = "#include \"b.fxh\"";
    // Spelled with "./" and in capitals, this must still count as a.fxh. Taken for another file it
    // would miss in the map and fail without the cycle message checked below.
    m_files["b.fxh"] = "#include \"./A.FXH\"";
    std::string text = "#include \"a.fxh\"", error;
    EXPECT_FALSE(EffectPreprocessor::ExpandIncludes(text, "main.fx", Reader(), &error));
    EXPECT_NE(error.find("include cycle"), std::string::npos);
    // A chain of 40 files without a repeat, so only the depth limit can give the message expected.
    // The last one names d40, which does not exist.
    for (int i = 0; i < 40; ++i)
        m_files["d" + std::to_string(i)] = "#include \"d" + std::to_string(i + 1) + "\"";
    text = "#include \"d0\"";
    EXPECT_FALSE(EffectPreprocessor::ExpandIncludes(text, "main.fx", Reader(), &error));
    EXPECT_NE(error.find("nested too deeply"), std::string::npos);
    text = "#include \"main.fx\"";
    EXPECT_FALSE(EffectPreprocessor::ExpandIncludes(text, "main.fx", Reader(), &error)) << "a file including itself";
}

const char* const kEffect = R"(// a test effect
shared float4x4 mxViewProj : VIEWPROJECTION;
float4x3 mxWorld;
float fRenderPriority = 2.5;
int count = 3;
bool flag = true;
float4 colours[2] : COLOURS < string UIName = "Colours"; float UIMin = 0; > = {{1, 0, 0, 1}, {0, 1, 0, 1}};
string label = "text";
texture TEX_0;
textureCUBE env;
#define TWICE(x) (2.0 * (x))
glsl { float Half(float v) { return v * 0.5; } }
technique Main < string Mode = "opaque"; int Layer = 2; > {
    pass First < string Note = "x"; > {
        CullMode = None; ZEnable = false; SrcBlend = SrcAlpha;
        vertex { void main() { if (true) { gl_Position = vec4(0.0); } } }
        fragment { out vec4 c; /* } */ void main() { c = vec4(1.0); } // }
        }
    }
    pass { vertex { void main() { gl_Position = vec4(Half(1.0)); } } fragment { out vec4 c; void main() { c = vec4(0.0); } } }
}
technique Shadow { pass P { vertex { void main() {} } fragment { void main() {} } } }
)";

TEST(EffectSource, ParsesParametersTechniquesAndPasses)
{
    EffectDesc d;
    std::string error;
    ASSERT_TRUE(EffectSource::Parse(kEffect, d, &error)) << error;
    ASSERT_EQ(d.parameters.size(), 9u);
    const EffectParameterDesc& vp = d.parameters[0];
    EXPECT_TRUE(vp.shared);
    EXPECT_EQ(vp.semantic, "VIEWPROJECTION");
    EXPECT_EQ(vp.GlslType(), "mat4");
    EXPECT_EQ(d.parameters[1].GlslType(), "mat4x3");
    EXPECT_EQ(d.parameters[2].floats, std::vector<float>{2.5f});
    EXPECT_EQ(d.parameters[3].ints, std::vector<int32_t>{3});
    // A bool default is stored among the ints, true as 1.
    EXPECT_EQ(d.parameters[4].ints, std::vector<int32_t>{1});
    const EffectParameterDesc& colours = d.parameters[5];
    EXPECT_EQ(colours.arraySize, 2u);
    // Nested braces are flattened into one list: 2 elements of 4 components give 8 floats.
    EXPECT_EQ(colours.floats, (std::vector<float>{1, 0, 0, 1, 0, 1, 0, 1}));
    ASSERT_EQ(colours.annotations.size(), 2u);
    EXPECT_EQ(colours.annotations[0].value, "Colours");
    EXPECT_EQ(d.parameters[6].text, "text");
    EXPECT_EQ(d.parameters[7].GlslType(), "sampler2D");
    EXPECT_EQ(d.parameters[8].GlslType(), "samplerCube");
    // Both the #define and the body of the glsl block end up in sharedCode.
    EXPECT_NE(d.sharedCode.find("#define TWICE(x)"), std::string::npos);
    EXPECT_NE(d.sharedCode.find("Half"), std::string::npos);
    ASSERT_EQ(d.techniques.size(), 2u);
    EXPECT_EQ(d.techniques[0].annotations.size(), 2u);
    ASSERT_EQ(d.techniques[0].passes.size(), 2u);
    const EffectPassDesc& first = d.techniques[0].passes[0];
    EXPECT_EQ(first.name, "First");
    ASSERT_EQ(first.states.size(), 3u);
    EXPECT_EQ(first.states[2].value, "SrcAlpha");
    // The brace closing the inner "if" must not end the block early.
    EXPECT_NE(first.vertexCode.find("gl_Position = vec4(0.0); }"), std::string::npos);
    EXPECT_NE(first.fragmentCode.find("// }"), std::string::npos);
    EXPECT_EQ(first.vertexLine, 16);
}

TEST(EffectSource, SyntaxErrorsNameTheirLine)
{
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"", "(1): no technique"},
        {"float a\n= 1\n", "(3): expected ';'"},
        {"vec4 a;", "(1): unknown type 'vec4'"},
        {"float a[0];", "(1): bad array size"},
        {"float a[99999];", "(1): bad array size"},
        {"float2 a = {1, 2, 3};", "(1): too many values for 'a'"},
        {"float a = x;", "(1): bad number 'x'"},
        {"texture t = 1;", "(1): a texture takes no default"},
        {"float a; float a;", "(1): parameter 'a' declared twice"},
        {"technique T {}", "(1): technique 'T' has no pass"},
        {"technique T { pass { vertex { } } }", "(1): pass '' needs vertex and fragment code"},
        {"technique T { pass { vertex { ", "(1): unterminated code block"},
        {"float a < vec4 b = 1; >;", "(1): bad annotation type 'vec4'"},
        {"string s = \"open;", "(1): unterminated string"},
    };
    for (const auto& c : cases) {
        EffectDesc d;
        std::string error;
        EXPECT_FALSE(EffectSource::Parse(c.text, d, &error)) << c.text;
        // The whole message must match here, not just its beginning.
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(EffectCompiler, CompiledFormRoundTripsAndRefusesDamage)
{
    std::string text, error;
    EffectDesc desc;
    ASSERT_TRUE(EffectCompiler::Compile(kEffect, {{"UNUSED", "1"}}, text, desc, &error)) << error;
    const std::string data = EffectCompiler::Serialize(text, desc);
    std::string readText;
    EffectDesc readDesc;
    ASSERT_TRUE(EffectCompiler::Deserialize(data, readText, readDesc, &error)) << error;
    EXPECT_EQ(readText, text);
    EXPECT_EQ(readDesc.parameters.size(), desc.parameters.size());

    std::string renamed = data;
    // The new name is as long as the old one, 16 characters for the whole phrase, so the lengths
    // still agree and the changed content itself has to be noticed.
    renamed.replace(renamed.rfind("technique Shadow"), 16, "technique Shadex");
    // substr(13) skips the 12 characters of the header's first line and its newline, so that case
    // carries intact contents under another version number. Others are a byte short or a byte
    // long, and the 20-digit length does not fit in 64 bits.
    const std::string cases[] = {
        "", "KORVANE-FX 1", "KORVANE-FX 2\n" + data.substr(13), data.substr(0, data.size() - 1), data + " ",
        renamed, "KORVANE-FX 1\n99999999999999999999 1\n", "KORVANE-FX 1\n1 x\n",
    };
    for (const std::string& damaged : cases)
        EXPECT_FALSE(EffectCompiler::Deserialize(damaged, readText, readDesc, &error)) << damaged.substr(0, 30);
}

} // namespace
