/*
 * Turns effect source into checked text plus its description, and writes and reads that pair as
 * one string. Compile preprocesses and then parses. Serialize joins a magic line, a line with two
 * sizes, the reflection and the text; Deserialize takes these apart and parses the text again to
 * rebuild the description. No state is kept between calls, and the first step that fails ends the
 * call.
 */
#include "platform/gpu/EffectCompiler.h"

#include <cstdio>

namespace gpu {

bool EffectCompiler::Compile(std::string_view source, const std::vector<EffectDefine>& defines, std::string& text,
                             EffectDesc& desc, std::string* pError)
{
    return EffectPreprocessor::Preprocess(source, defines, text, pError) && EffectSource::Parse(text, desc, pError);
}

// Serialize stores this string and Deserialize compares it byte for byte, so a change to its
// format makes forms stored earlier fail to load.
std::string EffectCompiler::Reflection(const EffectDesc& desc)
{
    std::string r = "parameters " + std::to_string(desc.parameters.size()) + "\n";
    for (const EffectParameterDesc& p : desc.parameters)
        r += p.name + " " + std::to_string(int(p.cls)) + " " + std::to_string(p.rows) + " " +
             std::to_string(p.columns) + " " + std::to_string(p.arraySize) + " " + (p.shared ? "1" : "0") + " " +
             (p.semantic.empty() ? "-" : p.semantic) + "\n";
    r += "techniques " + std::to_string(desc.techniques.size()) + "\n";
    for (const EffectTechniqueDesc& t : desc.techniques)
        r += t.name + " " + std::to_string(t.passes.size()) + "\n";
    return r;
}

std::string EffectCompiler::Serialize(const std::string& text, const EffectDesc& desc)
{
    const std::string reflection = Reflection(desc);
    return std::string(kMagic) + "\n" + std::to_string(reflection.size()) + " " + std::to_string(text.size()) +
           "\n" + reflection + text;
}

bool EffectCompiler::Deserialize(std::string_view data, std::string& text, EffectDesc& desc, std::string* pError)
{
    auto fail = [pError](const char* why) {
        if (pError)
            *pError = why;
        return false;
    };
    const std::string_view magic = kMagic;
    if (data.size() < magic.size() + 1 || data.substr(0, magic.size()) != magic || data[magic.size()] != '\n')
        return fail("not a compiled effect");
    size_t pos = magic.size() + 1;
    const size_t lineEnd = data.find('\n', pos);
    if (lineEnd == std::string_view::npos || lineEnd - pos > 40)
        return fail("damaged header");
    const std::string sizes(data.substr(pos, lineEnd - pos));
    unsigned long long reflectionSize = 0, textSize = 0;
    char tail = 0;
    // The trailing %c catches anything after the second number: "12 345" gives 2 and passes, "12
    // 345x" gives 3 and is refused.
    if (std::sscanf(sizes.c_str(), "%llu %llu%c", &reflectionSize, &textSize, &tail) != 2)
        return fail("damaged header");
    pos = lineEnd + 1;
    // Subtracting from the data size avoids the overflow that adding two sizes read from the file
    // could cause.
    if (reflectionSize > data.size() - pos || textSize != data.size() - pos - reflectionSize)
        return fail("truncated or overlong compiled effect");
    const std::string_view reflection = data.substr(pos, size_t(reflectionSize));
    text.assign(data.substr(pos + size_t(reflectionSize)));
    if (!EffectSource::Parse(text, desc, pError))
        return false;
    if (Reflection(desc) != reflection)
        return fail("the reflection data does not match the text");
    return true;
}

} // namespace gpu
