#pragma once
#include "config/ScriptSignals.h"
#include "naval/CNavalInteractiveComponent.h"
#include "naval/NavalServices.h"
#include "world/ObjectPtr.h"

#include <memory>

class C3DSound;
class CGameObject;
class CParticleEmitter;
class CSmokeTrigger;

// The vessel's smoke generator: a small mesh with a looping animation, the
// smoke's emitter and a looping sound at its sprayer, and a stock of smoke
// that burns down one unit per second of smoking. The vessel switches all
// its tenders together; one that runs dry switches itself off and says so.
class CNavalSmokeTender : public CNavalInteractiveComponent, public INavalSmokeTender {
public:
    static const char TYPEID[];
    // The vessel factory's "smoke_tender".
    static void RegisterKind();

    explicit CNavalSmokeTender(CNavalObject* pOwner);
    ~CNavalSmokeTender() override;

    // The smoke already laid stays in the world and fades by itself.
    void Release() override;
    void Transfer(EdaxArchive& ar) override;
    void LoadXml(XmlDocument& doc) override;
    TypeId GetTypeId() const override { return TYPEID; }
    bool Update(const float4x3& mParentWorld) override;

    float GetFuelLevel() const override { return m_fFuelLevel; }
    float GetCapacity() const override { return m_fCapacity; }
    bool IsSmoking() const override { return m_bSmoking; }
    void SetSmoking(bool bOn) override { m_bSmoking = bOn; }

    // One update's smoking over dt seconds (after the object's own steps).
    void Smoke(float dt);

    CGameObject* GetMeshObject() const noexcept { return m_pMesh; }
    CSmokeTrigger* GetSmokeTrigger() const;
    CParticleEmitter* GetEmitter() const;
    C3DSound& GetSound() const noexcept { return *m_pSound; }

    // Emitted once when the stock runs out while smoking.
    ScriptSignalVoid signalEmpty;

private:
    void StopSmoke();

    StringA m_sMesh;
    StringA m_sAni;
    StringA m_sParticleEmitter;
    StringA m_sSprayerLocator;
    // Read from the description (one that leaves them out has no smoke).
    float m_fCapacity = 0.0f;
    float m_fFuelLevel = 0.0f;
    bool m_bSmoking = false;
    CGameObject* m_pMesh = nullptr;
    // Hung under the mesh, then under the scene root once given up, where
    // it ends by itself.
    ObjectPtr m_smoke;
    ObjectPtr m_emitter;
    std::unique_ptr<C3DSound> m_pSound;
};
