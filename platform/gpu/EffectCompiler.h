#pragma once
// Effect compilation up to the GL: preprocess with the variant's macros,
// parse and check; and the compiled form that the effect cache keeps in the
// user folder: a header with the reflection data (parameters, techniques
// and passes) followed by the preprocessed, validated text. Loading a
// compiled form parses the text again and refuses it when the reflection
// does not match, so a damaged file is never half-used.

#include "platform/gpu/EffectPreprocessor.h"
#include "platform/gpu/EffectSource.h"

#include <string>
#include <string_view>
#include <vector>

namespace gpu {

class EffectCompiler {
public:
    static constexpr const char* kMagic = "KORVANE-FX 1";

    // Source text with includes already expanded.
    static bool Compile(std::string_view source, const std::vector<EffectDefine>& defines, std::string& text,
                        EffectDesc& desc, std::string* pError);
    static std::string Serialize(const std::string& text, const EffectDesc& desc);
    static bool Deserialize(std::string_view data, std::string& text, EffectDesc& desc, std::string* pError);

private:
    static std::string Reflection(const EffectDesc& desc);
};

} // namespace gpu
