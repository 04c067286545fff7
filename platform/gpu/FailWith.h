#pragma once
#include <string>
#include <string_view>

namespace gpu {

// Stores the reason, when the caller asked for one, and reports failure.
inline bool FailWith(std::string* pError, std::string_view text)
{
    if (pError)
        pError->assign(text);
    return false;
}

} // namespace gpu
