#pragma once
#include "core/AlphaModifier.h"
#include "core/RGBModifier.h"

#include <cstdint>

class XmlDocument;

// A particle layer's colour curve: 0..255 colour keys and 0..255 alpha keys,
// each with its own times. In XML it is four scalar curves "mod_x" to "mod_w"
// with components in 0..1.
struct ParticleColorModifier {
    RGBModifier rgb;
    AlphaModifier alpha;

    // False, leaving the curve alone, when the element is absent. Colour keys
    // follow "mod_x" key by key; a component curve with fewer keys gives its
    // value at the key's time. Without "mod_w" the alpha curve stays.
    bool LoadXml(XmlDocument& doc, const char* pszName);
    // Components are written with enough digits that reading them back gives
    // the same 0..255 values.
    void SaveXml(XmlDocument& doc, const char* pszName) const;
    // Two or more keys, or one key that is not all zero, in either curve.
    bool IsInUse() const;
    // Red, green, blue and alpha at a time (0..255); a part without keys
    // reads 255, so a curve of colours alone is opaque.
    void Evaluate(float fTime, int32_t (&anOut)[4]) const;
};
