#pragma once
#include "naval/CNavalInteractiveComponent.h"
#include "naval/NavalDetailMeshes.h"

class CGameObject;

// A radar antenna on a vessel or on its cabin: a low- or high-detail mesh
// turning through a looping rotation animation. A stop request ends the turn
// at the next wrap, where the antenna rests at pose 0 until both flags are
// cleared; a hide request lowers it through a second animation and back.
class CNavalRadarAntenna : public CNavalInteractiveComponent {
public:
    static const char TYPEID[];
    // A turn shorter than this has no speed: the antenna rests.
    static constexpr float kMinRotationTime = 1e-6f;

    // The vessel's factory builds it for "radar_antenna" (so does a cabin's);
    // this puts the vessel's key back after it was taken out.
    static void RegisterKind();

    explicit CNavalRadarAntenna(CNavalObject* pOwner);
    ~CNavalRadarAntenna() override;

    bool TransferState(SaveLoadSystem::State* pState) override;
    void Release() override;
    void Transfer(EdaxArchive& ar) override;
    void LoadXml(XmlDocument& doc) override;
    TypeId GetTypeId() const override { return TYPEID; }
    bool Update(const float4x3& mParentWorld) override;
    // The high-detail mesh while the vessel is looked at from inside; a
    // level without a mesh leaves the other one shown.
    void OnOwnerSubfocused() override { m_meshes.Use(*this, true); }
    void OnOwnerSubfocusCleared() override { m_meshes.Use(*this, false); }

    // One step of the turn and of the hiding over dt seconds of game time.
    void Animate(float dt);

    CGameObject* GetCurrentMesh() const noexcept { return m_meshes.Current(); }
    CGameObject* GetHiPolyMesh() const noexcept { return m_meshes.High(); }
    CGameObject* GetLoPolyMesh() const noexcept { return m_meshes.Low(); }
    int GetRotationAnimation() const noexcept { return m_nRotationAni; }
    int GetHideAnimation() const noexcept { return m_nHideAni; }
    float GetHidePosition() const noexcept { return m_fHidePosition; }

    // Requests and states; the submarine stops the turn when it dives.
    bool mStop = false;
    bool mStopped = false;
    bool mHide = false;
    bool mHidden = false;
    float mRotationSpeed = 0.0f;
    float mHideSpeed = 1.0f;
    float mRotationAniWeight = 0.0f;

private:
    void Pose(int nAnimation, float fPosition);

    StringA m_sLoPolyMesh;
    StringA m_sHiPolyMesh;
    NavalDetailMeshes m_meshes;
    StringA m_sRotationAni;
    int m_nRotationAni = 0;
    StringA m_sHideAni;
    int m_nHideAni = 0;
    float m_fRotationTime = 1.0f;
    float m_fHideTime = 1.0f;
    float m_fHidePosition = 0.0f;
};
