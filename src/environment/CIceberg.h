#pragma once
#include "environment/IcebergDesc.h"
#include "world/CAbstractInteractiveObject.h"

#include <sigc++/connection.h>

class CIcebergMesh;
class CPhysActor;

// An ice mass in a mission's sea: a two-textured mesh with a kinematic body
// that ships run into. Unlike an island it keeps the height it is given,
// follows its body after every physics step and is in the world's iceberg
// list from the moment it exists.
class CIceberg : public CAbstractInteractiveObject {
public:
    static constexpr const char* kLogSource = "ENVIRONMENT/Iceberg";
    // A collision group of its own, which vessels answer with ice damage.
    static constexpr int kIcebergGroup = 26;
    // How long an attached body stays awake.
    static constexpr float kWakeSeconds = 0.4f;

    CIceberg();
    ~CIceberg() override;
    CIceberg(const CIceberg&) = delete;
    CIceberg& operator=(const CIceberg&) = delete;

    void Transfer(EdaxArchive& ar) override;
    void LoadXml(XmlDocument& doc) override;
    int32_t AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod) override;
    // Drawn only through the render cycle.
    void Render(ICamera&, int32_t, int32_t, bool) override {}
    void OnAttached(CAbstract3DObject* pParent) override;
    void OnDetached(CAbstract3DObject* pParent) override;
    AABB GetPhysicsBounds() const override;
    void SetPosition(const float3& p) override;
    void SetDirection(const float3& d) override;
    float GetBoundingRadius() const override { return m_fIcebergRadius; }
    float GetMaxPhysicalSpeed() const override { return 0.0f; }

    // The iceberg stands where its body is, read on the main thread: the
    // physics step runs beside the camera collection that reads the pose.
    bool Update(const float4x3& mParentWorld) override;

    IcebergDesc& GetDesc() noexcept { return m_desc; }
    CIcebergMesh* GetIcebergMesh() const noexcept { return m_pMesh; }

private:
    CPhysActor* FirstActor() const;
    void PoseActors();

    CIcebergMesh* m_pMesh = nullptr;
    IcebergDesc m_desc;
    float m_fIcebergRadius = 0.0f;
};
