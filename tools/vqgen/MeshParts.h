#pragma once
// The small pieces every generated mesh is made of: nodes, the "MAIN" level,
// animations with their keys, placed and turned node matrices, the bounds,
// the plated texture and the writing of the file.

#include "scene/XMesh.h"

#include "core/Matrix.h"
#include "core/Vector.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

struct Locator {
    const char* name;
    float3 position;
};

XHierarchy& AddNode(XHierarchy& parent, const char* pszName);
XLevel& AddMainLevel(XMesh& mesh);
// The box around every vertex of every level.
void SetBounds(XMesh& mesh);
// One key at time 0 posing every node at its local matrix.
void AddBindPose(XMesh& mesh, const Locator* pLocators, size_t nLocators);
// The "COLL" level: the hull's solids again, with their surface stored.
void AddCollisionLevel(XMesh& mesh);
// The collision level, a "hull" node with the locators under it, their bind
// pose and the bounds.
void FinishMesh(XMesh& mesh, const Locator* pLocators, size_t nLocators);
// A hull texture: a base colour with darker seams every eighth texel, so
// plates show; 64 x 64 A8R8G8B8 with its mip chain.
bool WriteHullTexture(const std::string& path, uint8_t r, uint8_t g, uint8_t b);

// One key of a node animation: each named node at its local matrix.
template <class Poses>
XKey& AddPoseKey(XAnimation& anim, float fTime, const Poses& poses)
{
    XKey& key = *anim.m_aKeys.AddNew();
    key.m_fTime = fTime;
    for (const auto& [pszNode, m] : poses) {
        XTransform& pose = *key.m_aTransforms.AddNew();
        pose.m_sName = pszNode;
        pose.m_mxTransform = float4x4(m);
    }
    return key;
}

XKey& AddAnimationKey(XAnimation& anim, float fTime, std::initializer_list<std::pair<const char*, float4x3>> poses);
XAnimation& AddAnimation(XMesh& mesh, const char* pszName);
// At a position, pitched about x.
float4x3 Placed(const float3& position, float fPitchDegrees = 0.0f);
// Turned about the vertical: 90 degrees takes +z to +x.
float4x3 Turned(const float3& position, float fYawDegrees);
// Writes the mesh below the game-data folder; false (said) when it cannot.
bool Save(XMesh& mesh, const std::string& folder, const char* pszRelative);
