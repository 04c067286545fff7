#pragma once
// The sky's game object: the sky sphere's subsets, and the subsets the sky
// adds of its own (the stars' point list, the planet's square) on the
// sphere's first or last level. Drawn where the sky wants it, whatever its
// matrix says: centred on the absolute origin.

#include "environment/EnvironmentObject.h"
#include "world/CGameObject.h"
#include "world/RenderList.h"

#include <cstdint>

class CEnvironmentObject::SKY::SkyObject : public CGameObject {
public:
    // A subset of the sky's own: its buffers, material, textures and values.
    struct AddedSubset {
        RefPtr<API3DMaterial> pMaterial;
        TextureRefArray aTextures;
        StreamSlotArray aStreams;
        RefPtr<API3DIndexBuffer> pIndexBuffer;
        ARRAY<NamedFloatArray> aChannels;
        uint32_t dwPrimitive = 0;
        uint32_t nVertices = 0;
        uint32_t nPrimitives = 0;
        int32_t nLevel = 0;
    };

    static constexpr float2 kDefaultHDRCoeffs{1.028f, -20.0f};

    explicit SkyObject(CSceneObject* pMesh) : CGameObject(pMesh) {}

    // Local and world matrices both.
    void Place(const float4x3& m);
    // A new subset on the level; the last level is the count of levels - 1.
    AddedSubset& AddSubset(int32_t nLevel);
    const ARRAY<AddedSubset>& GetAddedSubsets() const noexcept { return m_aAdded; }
    // The sphere's render records, for the sky to give its material and texture.
    ARRAY<GameObjectSubset>& MutableRenderSubsets() noexcept { return m_aSubsets; }
    int32_t GetLevelCount() const;

    // The sphere's subsets of the chosen level, then the added ones of it.
    int32_t AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod) override;
    // Moves the object to (-origin.x, far distance, -origin.z), hands the
    // effect the decompression values and draws the subset: the added
    // point lists as plain primitives, everything else indexed.
    void DrawQueuedItem(ICamera& camera, API3DEffect* pEffect, uint32_t dwParam1, uint32_t dwSubset) override;

    float2 vcHDRCoeffs = kDefaultHDRCoeffs;

private:
    ARRAY<AddedSubset> m_aAdded;
};
