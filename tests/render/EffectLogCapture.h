#pragma once
// Collects what the logger writes, for tests that expect a message.
#include "core/ILogListener.h"
#include "core/Logger.h"

#include <string>
#include <utility>
#include <vector>

class EffectLogCapture : public ILogListener {
public:
    static std::vector<std::pair<int, std::string>>& Lines()
    {
        // Never destroyed: the logger writes its closing banner at exit.
        static auto* s_pLines = new std::vector<std::pair<int, std::string>>();
        return *s_pLines;
    }
    // Installs one capturing listener for the process.
    static void Install()
    {
        static const bool s_installed = [] {
            Logger::Instance().AddListener(std::make_unique<EffectLogCapture>());
            return true;
        }();
        (void)s_installed;
        Lines().clear();
    }
    static bool Contains(int level, const std::string& text)
    {
        for (const auto& [l, line] : Lines())
            if (l == level && line.find(text) != std::string::npos)
                return true;
        return false;
    }
    void Write(int nLevel, const char*, const char*, int, const StringA& sText, int) override
    {
        Lines().emplace_back(nLevel, std::string(sText.View()));
    }
};
