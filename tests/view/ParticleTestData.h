#pragma once
// Particle effects written as text for the tests, and the built game data.
#include "core/XmlDocument.h"
#include "view/ParticleEffectDesc.h"

#include <sstream>
#include <string>

namespace viewtest {

// A scalar curve element with one key per (t, v) pair.
inline std::string Curve(const char* pszName, std::initializer_list<std::pair<float, float>> keys)
{
    std::ostringstream s;
    s << '<' << pszName << '>';
    for (const auto& [t, v] : keys)
        s << "<node><t val=\"" << t << "\"/><v val=\"" << v << "\"/></node>";
    s << "</" << pszName << '>';
    return s.str();
}

// The text of the cursor's document.
inline std::string DocumentText(XmlDocument& doc)
{
    std::ostringstream s;
    doc.GetDocument()->save(s, "\t", XmlDocument::kSaveFormat);
    return s.str();
}

// The effect read from XML text.
inline void LoadEffectText(ParticleEffectDesc& effect, const std::string& sText)
{
    XmlDocument doc;
    doc.ParseText(sText.c_str());
    effect.LoadXml(doc);
}

// The effect written into a fresh document, as text.
inline std::string SaveEffectText(ParticleEffectDesc& effect)
{
    XmlDocument doc;
    effect.SaveXml(doc);
    return DocumentText(doc);
}

} // namespace viewtest
