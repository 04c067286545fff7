/*
 * Saves and loads vector curves as one element holding a scalar curve element per component, and
 * evaluates a three-component curve. The save and load methods list their components in x, y, z, w
 * order, and two shared helpers match that list to kComponentNames by position.
 */
#include "core/VectorModifier.h"

#include "core/EvaluateModifier3.h"

#include "core/XmlDocument.h"

namespace {

// These names are the file format: after a rename, elements already saved would no longer be found
// and their components would keep their old keys.
constexpr const char* kComponentNames[4] = {"mod_x", "mod_y", "mod_z", "mod_w"};

void SaveComponents(XmlDocument& doc, const char* pszName, const typedModifier<float>* const* ppCurves, int nCount) {
    if (!doc.IsOpen())
        return;
    doc.BeginChild(pszName);
    for (int i = 0; i < nCount; ++i)
        ppCurves[i]->SaveXml(doc, kComponentNames[i]);
    doc.LeaveChild();
}

// The result tells only whether the outer element was found; a missing component does not turn it
// false.
bool LoadComponents(XmlDocument& doc, const char* pszName, typedModifier<float>* const* ppCurves, int nCount) {
    if (!doc.EnterChild(pszName))
        return false;
    for (int i = 0; i < nCount; ++i)
        ppCurves[i]->LoadXml(doc, kComponentNames[i]);
    doc.LeaveChild();
    return true;
}

} // namespace

void modifier2::SaveXml(XmlDocument& doc, const char* pszName) const {
    const typedModifier<float>* curves[2] = {&x, &y};
    SaveComponents(doc, pszName, curves, 2);
}

bool modifier2::LoadXml(XmlDocument& doc, const char* pszName) {
    typedModifier<float>* curves[2] = {&x, &y};
    return LoadComponents(doc, pszName, curves, 2);
}

void modifier3::SaveXml(XmlDocument& doc, const char* pszName) const {
    const typedModifier<float>* curves[3] = {&x, &y, &z};
    SaveComponents(doc, pszName, curves, 3);
}

bool modifier3::LoadXml(XmlDocument& doc, const char* pszName) {
    typedModifier<float>* curves[3] = {&x, &y, &z};
    return LoadComponents(doc, pszName, curves, 3);
}

void modifier4::SaveXml(XmlDocument& doc, const char* pszName) const {
    const typedModifier<float>* curves[4] = {&x, &y, &z, &w};
    SaveComponents(doc, pszName, curves, 4);
}

bool modifier4::LoadXml(XmlDocument& doc, const char* pszName) {
    typedModifier<float>* curves[4] = {&x, &y, &z, &w};
    return LoadComponents(doc, pszName, curves, 4);
}

// The components are searched separately because their keys may lie at different times.
float3 EvaluateModifier3(const modifier3& curve, float fTime) {
    return {curve.x.Evaluate(fTime), curve.y.Evaluate(fTime), curve.z.Evaluate(fTime)};
}
