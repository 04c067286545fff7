#pragma once
#include "core/TypedModifier.h"

class XmlDocument;

// Two or four scalar curves as the components of a vector; each component
// has its own keys. In XML the curve element holds "mod_x", "mod_y" (and
// "mod_z", "mod_w"), each a scalar curve element.
struct modifier2 {
    typedModifier<float> x;
    typedModifier<float> y;

    void SaveXml(XmlDocument& doc, const char* pszName) const;
    // False, leaving the curves alone, when the element is absent; a missing
    // component element leaves that component alone.
    bool LoadXml(XmlDocument& doc, const char* pszName);
};

struct modifier3 {
    typedModifier<float> x;
    typedModifier<float> y;
    typedModifier<float> z;

    void SaveXml(XmlDocument& doc, const char* pszName) const;
    bool LoadXml(XmlDocument& doc, const char* pszName);
};

struct modifier4 {
    typedModifier<float> x;
    typedModifier<float> y;
    typedModifier<float> z;
    typedModifier<float> w;

    void SaveXml(XmlDocument& doc, const char* pszName) const;
    bool LoadXml(XmlDocument& doc, const char* pszName);
};
