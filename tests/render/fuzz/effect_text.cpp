// Feeds arbitrary text to the vertex-declaration parser, the effect
// preprocessor (with includes that may refer to themselves) and the parser.
#include "core/RefPtr.h"
#include "platform/gpu/EffectCompiler.h"
#include "render/VERTEXDECLARATION.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    RefPtr<VERTEXDECLARATION> decl(new VERTEXDECLARATION);
    if (decl->ParseSource(input)) {
        volatile uint32_t sink = 0;
        for (uint32_t s = 0; s < decl->m_nStreams; ++s)
            sink = sink + GetStreamStride(*decl, s);
    }
    // Every include names the input itself or one of two fixed files.
    auto reader = [&input](const std::string& path, std::string& text) {
        if (path.find("missing") != std::string::npos)
            return false;
        text = path.find("fixed") != std::string::npos ? "#include \"fixed2\" x" : input;
        return true;
    };
    std::string expanded = input, error;
    gpu::EffectPreprocessor::ExpandIncludes(expanded, "fuzz.fx", reader, &error);
    std::string text;
    gpu::EffectDesc desc;
    if (gpu::EffectCompiler::Compile(input, {{"USE_FOG", ""}, {"ANISOTROPYVALUE", "4"}}, text, desc, &error)) {
        std::string again;
        gpu::EffectDesc read;
        gpu::EffectCompiler::Deserialize(gpu::EffectCompiler::Serialize(text, desc), again, read, &error);
    }
    gpu::EffectCompiler::Deserialize(input, text, desc, &error);
    return 0;
}
