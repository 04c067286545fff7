// Text commands of the object base: the property set and the path walk.
#include "world/CAbstract3DObject.h"
#include "world/ObjectCommands.h"

#include <cmath>
#include <string_view>

namespace {

constexpr float kCommandDegreesToRadians = 0.01745328f;
constexpr const char* kCommandPropertyNames[] = {"translation", "translate", "rotation", "rotate", "scaling", "scale"};

float3x3 CommandDiagonal(const float3& v)
{
    return float3x3({v.x, 0.0f, 0.0f}, {0.0f, v.y, 0.0f}, {0.0f, 0.0f, v.z});
}

} // namespace

std::set<StringA>& CAbstract3DObject::GetPropertyNames(std::set<StringA>& names) const
{
    names.clear();
    for (const char* pszName : kCommandPropertyNames)
        names.insert(StringA(pszName));
    return names;
}

std::set<StringA>& CAbstract3DObject::GetChildNames(std::set<StringA>& names) const
{
    names.clear();
    for (uint32_t i = 0; i < m_children.GetSize(); ++i) {
        if (!m_children[i]->m_sName.IsEmpty())
            names.insert(m_children[i]->m_sName);
    }
    return names;
}

bool CAbstract3DObject::SetProperty(const StringA& sLine)
{
    using namespace ObjectCommands;
    const StringA sWord = GetFirstWord(sLine);
    bool bKnown = false;
    for (const char* pszName : kCommandPropertyNames)
        bKnown = bKnown || sWord == pszName;
    if (!bKnown)
        return false;
    if (GetArgumentCount(sLine) != 3)
        return true;
    const float3 v(GetArgumentFloat(sLine, 0), GetArgumentFloat(sLine, 1), GetArgumentFloat(sLine, 2));
    // A script's "nan" or "1e99", or a result that overflows, would poison
    // the matrix for good: such a line changes nothing.
    if (!IsValidFloat3(v))
        return true;
    const float3 vcTranslation = m_mxLocal.Translation();
    float4x3 m = m_mxLocal;
    if (sWord == "translation") {
        m.SetTranslation(v);
    } else if (sWord == "translate") {
        m.SetTranslation(vcTranslation + v);
    } else if (sWord == "rotation" || sWord == "rotate") {
        const float3 a = v * kCommandDegreesToRadians;
        const float3x3 turn = RotationMatrixFromAngles(a.x, a.y, a.z);
        m = float4x3(sWord == "rotation" ? turn : m_mxLocal.Rotation() * turn, vcTranslation);
    } else if (sWord == "scaling") {
        m = float4x3(CommandDiagonal(v), vcTranslation);
    } else {
        m = float4x3(m_mxLocal.Rotation() * CommandDiagonal(v), vcTranslation);
    }
    bool bFinite = true;
    for (int r = 0; r < 4; ++r)
        bFinite = bFinite && IsValidFloat3(m.Row(r));
    if (bFinite)
        m_mxLocal = m;
    return true;
}

void CAbstract3DObject::ExecuteCommand(const StringA& sLine)
{
    using namespace ObjectCommands;
    // Leading blanks are dropped once, so every position counts from the
    // first word. The path is walked in a loop over one line (a long
    // "./././..." line from a script costs neither stack nor copies); each
    // step is what GetFirstPathPart and GetPathRest give on the rest.
    StringA sCommand = sLine;
    sCommand.TrimLeft();
    const std::string_view line = sCommand.View();
    const size_t nWordEnd = GetFirstWord(sCommand).GetLength();
    const size_t nLastSlash = line.substr(0, nWordEnd).rfind('/');
    CAbstract3DObject* pTarget = this;
    size_t nPos = 0;
    while (nLastSlash != std::string_view::npos && nLastSlash > nPos) {
        const size_t nSlash = line.find('/', nPos);
        pTarget = pTarget->FindChild(StringA(line.data() + nPos, static_cast<uint32_t>(nSlash - nPos)));
        if (!pTarget)
            return;
        nPos = nSlash + 1;
    }
    if (nPos > 0)
        sCommand = sCommand.Substr(static_cast<uint32_t>(nPos));
    StringA sWord = GetFirstWord(sCommand);
    sWord.MakeLower();
    std::set<StringA> names;
    if (pTarget->GetPropertyNames(names).count(sWord))
        pTarget->SetProperty(sCommand);
}
