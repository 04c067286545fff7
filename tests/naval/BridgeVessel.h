#pragma once
// A vessel assembled in the test from component descriptions, with a crew
// of its own when asked, for the bridge's tests.
#include "core/XmlDocument.h"
#include "naval/CNavalObject.h"
#include "world/CAbstract3DObject.h"

namespace navaltest {

class BridgeVessel : public CNavalObject {
public:
    BridgeVessel()
    {
        m_fInitialHP = 100.0f;
        m_fHP = 100.0f;
        control_without_team = true;
    }
    ~BridgeVessel() override
    {
        if (m_pCrewManager && !m_pCrewManager->GetParent())
            m_pCrewManager->Release();
        m_pCrewManager = nullptr;
    }
    template <class T>
    T* AddFrom(const char* pszXml, uint32_t dwTransferArg = 0)
    {
        auto* p = new T(this);
        XmlDocument doc;
        doc.ParseText(pszXml);
        doc.SetTransferArg(dwTransferArg);
        p->LoadXml(doc);
        m_vecComponent.AddTail(p);
        return p;
    }
    CAbstract3DObject* GiveCrew()
    {
        m_pCrewManager = new CAbstract3DObject();
        return m_pCrewManager;
    }
};

} // namespace navaltest
