#pragma once
#include <cctype>

// Characters of identifiers in effect sources (GLSL and the preprocessor).
namespace gpu {

inline bool IsIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
inline bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

} // namespace gpu
