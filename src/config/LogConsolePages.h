#pragma once
#include "core/StringA.h"

#include <memory>

// A named text page of the log console (the GUI's debug layer shows them).
// Lower code writes into a page without knowing the GUI; the console, once it
// exists, registers the maker that hands pages out.
class ILogConsolePage {
public:
    virtual ~ILogConsolePage() = default;
    virtual void Append(const StringA& sText) = 0;
};

// The page of that name, or null while the console cannot give one (no GUI
// yet, or no debug layer).
using LogConsolePageMaker = std::shared_ptr<ILogConsolePage> (*)(const char* pszName);

// Replaces the maker; null removes it.
void SetLogConsolePageMaker(LogConsolePageMaker pfnMaker) noexcept;
// Null without a maker.
std::shared_ptr<ILogConsolePage> MakeLogConsolePage(const char* pszName);
