// A person's face and voice: the expresser built on the main body, and the
// script's "say".
#include "crew/CHumanObject.h"

#include "crew/CExpresser.h"

#include "core/FileSystem.h"
#include "core/XmlDocument.h"

namespace {

constexpr const char* kExpresserFile = "HUMANS\\Expresser.xml";

} // namespace

void CHumanObject::BuildExpresser()
{
    if (!m_pMesh || m_pExpresser)
        return;
    m_pExpresser = new CExpresser();
    m_pExpresser->SetHuman(this);
    m_pExpresser->SetHeadController(m_pHeadController);
    m_pExpresser->SetMesh(m_pMesh);
    // Through the mission's cache: one parse per file and mission.
    XmlDocument doc(GetGameDataPath() + kExpresserFile, false);
    if (doc.IsOpen())
        m_pExpresser->LoadXml(doc);
    m_pExpresser->RestartBlink();
}

void CHumanObject::ReleaseExpresser()
{
    if (CExpresser* pExpresser = m_pExpresser) {
        m_pExpresser = nullptr;
        delete pExpresser;
    }
}

int32_t CHumanObject::Say(const StringA& sSentence, float fPower)
{
    if (m_pExpresser) {
        m_pExpresser->SetSpeechPower(fPower);
        m_pExpresser->Say(sSentence, -1.0f);
    }
    return 1;
}
