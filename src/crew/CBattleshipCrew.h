#pragma once
// A big ship's crew. It may hold one object to release on peace or once
// every post is manned in alarm; nothing gives it one yet.
#include "crew/CNavalCrew.h"

class CBattleshipCrew : public CNavalCrew {
public:
    ~CBattleshipCrew() override;
    bool Update(const float4x3& mParentWorld) override;
    void Peace() override;
    CNavalCrew* Clone() const override { return new CBattleshipCrew(); }
    void Hold(CAbstract3DObject* pObject);
    CAbstract3DObject* GetHeld() const noexcept { return m_pHeld; }

private:
    void ReleaseHeld();
    CAbstract3DObject* m_pHeld = nullptr;
};
