/*
 * Moves a colour curve between its XML form, four component curves in 0..1, and the integer keys
 * that are evaluated at run time. Red, green and blue share one list of keys and times, while
 * alpha has its own. Loading goes through temporary float curves, and saving splits the shared
 * keys up again.
 */
#include "view/ParticleColorModifier.h"

#include "core/VectorModifier.h"
#include "core/XmlDocument.h"

#include <cstdio>
#include <utility>

namespace {

// Channel curves are matched to "mod_x" by key index; one with fewer keys
// gives its value at the key's time (0 when it has none).
int32_t ParticleColorByte(const KeyCurve& curve, int nKey, float fTime) {
    // The product is truncated, not rounded: 0.5 gives 127.5 and so 127.
    const float fValue = nKey < curve.GetCount() ? curve.m_keys[nKey].value : curve.Evaluate(fTime);
    return modifierkeys::TruncToInt(fValue * 255.0f);
}

// "%g" keeps six digits, too few for v / 255 to come back as v.
void WriteParticleColorValue(XmlDocument& doc, const char* pszName, float fValue) {
    // With six digits 50 / 255 would be written as 0.196078, which times 255 is 49.9999 and
    // truncates to 49.
    char szValue[32];
    std::snprintf(szValue, sizeof szValue, "%.9g", static_cast<double>(fValue));
    doc.GetCursor().append_child(pszName).append_attribute("val").set_value(szValue);
}

// One component curve; get(i) gives key i's time and 0..255 value.
template <class GetKey>
void WriteParticleColorComponent(XmlDocument& doc, const char* pszName, int nCount, GetKey get) {
    doc.BeginChild(pszName);
    for (int i = 0; i < nCount; ++i) {
        const auto [fTime, nValue] = get(i);
        doc.BeginChild("node");
        WriteParticleColorValue(doc, "t", fTime);
        WriteParticleColorValue(doc, "v", static_cast<float>(nValue) / 255.0f);
        doc.LeaveChild();
    }
    doc.LeaveChild();
}

} // namespace

bool ParticleColorModifier::LoadXml(XmlDocument& doc, const char* pszName) {
    modifier4 curves;
    const bool bHasAlpha = doc.IsOpen() && doc.GetCursor().child(pszName).child("mod_w");
    // Loading into temporaries means that a failure here leaves both key lists untouched.
    if (!curves.LoadXml(doc, pszName))
        return false;
    // "mod_x" alone sets the number and times of the colour keys. If it has three keys and "mod_y"
    // one, green takes that key first and then the curve's value at the second and third times.
    // Surplus keys in "mod_y" or "mod_z" are dropped.
    rgb.m_nCount = curves.x.GetCount();
    for (int i = 0; i < rgb.m_nCount; ++i) {
        RGBModifier::Key& key = rgb.m_keys[i];
        key = RGBModifier::Key{};
        key.time = curves.x.m_keys[i].time;
        key.red = ParticleColorByte(curves.x, i, key.time);
        key.green = ParticleColorByte(curves.y, i, key.time);
        key.blue = ParticleColorByte(curves.z, i, key.time);
    }
    // Runs once the count and all the keys are in place; a later change to the keys needs it
    // again.
    rgb.Prepare();
    // Without "mod_w" the alpha curve stays as it was.
    if (!bHasAlpha)
        return true;
    alpha.m_nCount = curves.w.GetCount();
    for (int i = 0; i < alpha.m_nCount; ++i) {
        alpha.m_keys[i] = AlphaModifier::Key{};
        alpha.m_keys[i].time = curves.w.m_keys[i].time;
        alpha.m_keys[i].value = ParticleColorByte(curves.w, i, alpha.m_keys[i].time);
    }
    alpha.Prepare();
    return true;
}

void ParticleColorModifier::SaveXml(XmlDocument& doc, const char* pszName) const {
    if (!doc.IsOpen())
        return;
    doc.BeginChild(pszName);
    const RGBModifier::Key* k = rgb.m_keys;
    const int n = rgb.GetCount();
    // The three colour components are written with the same count and times, so loading matches
    // them up again key by key.
    WriteParticleColorComponent(doc, "mod_x", n, [k](int i) { return std::pair(k[i].time, k[i].red); });
    WriteParticleColorComponent(doc, "mod_y", n, [k](int i) { return std::pair(k[i].time, k[i].green); });
    WriteParticleColorComponent(doc, "mod_z", n, [k](int i) { return std::pair(k[i].time, k[i].blue); });
    const AlphaModifier::Key* a = alpha.m_keys;
    WriteParticleColorComponent(doc, "mod_w", alpha.GetCount(), [a](int i) { return std::pair(a[i].time, a[i].value); });
    doc.LeaveChild();
}

bool ParticleColorModifier::IsInUse() const {
    if (alpha.GetCount() >= 2 || rgb.GetCount() >= 2)
        return true;
    // One alpha key of 0 reads as an unset curve, while a single 255 counts as in use although it
    // equals the default of Evaluate.
    if (alpha.GetCount() == 1 && alpha.m_keys[0].value != 0)
        return true;
    const RGBModifier::Key& k = rgb.m_keys[0];
    return rgb.GetCount() == 1 && (k.red != 0 || k.green != 0 || k.blue != 0);
}

void ParticleColorModifier::Evaluate(float fTime, int32_t (&anOut)[4]) const {
    if (rgb.GetCount() > 0)
        rgb.Evaluate(fTime, anOut[0], anOut[1], anOut[2]);
    else
        anOut[0] = anOut[1] = anOut[2] = 255;
    anOut[3] = alpha.GetCount() > 0 ? alpha.Evaluate(fTime) : 255;
}
