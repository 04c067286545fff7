#pragma once
// The text stage of effect compilation: include expansion and the macro
// language (#define, #undef, #ifdef, #ifndef, #if, #elif, #else, #endif).
// Object-like macros are substituted in the text; function-like ones are
// left to the GLSL compiler, so their #define lines stay in the output.

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gpu {

struct EffectDefine {
    std::string name;
    std::string value;
};

class EffectPreprocessor {
public:
    // Reads a file's text by engine path; false when it cannot be read.
    using FileReader = std::function<bool(const std::string& path, std::string& text)>;

    static constexpr int kMaxIncludeDepth = 32;

    // Replaces every well-formed `#include "name"` by the named file's
    // expanded text, resolved against the folder of the file that holds the
    // directive. A malformed directive or an unreadable file ends the
    // expansion (the rest is kept as it is); an include cycle or a nesting
    // deeper than kMaxIncludeDepth fails with a reason.
    static bool ExpandIncludes(std::string& text, const std::string& filePath, const FileReader& reader,
                               std::string* pError);

    // Resolves conditionals and substitutes macros, starting from the given
    // definitions. Directive lines become empty lines so line numbers hold.
    static bool Preprocess(std::string_view text, const std::vector<EffectDefine>& defines, std::string& out,
                           std::string* pError);

    // The folder part of a path including its last separator ("" for none).
    static std::string FolderOf(const std::string& path);
};

} // namespace gpu
