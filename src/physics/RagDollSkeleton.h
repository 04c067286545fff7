#pragma once
#include "core/Matrix.h"

#include <cstdint>

// What a rag doll needs of the person's mesh, which lives in a higher
// library: its skeleton's nodes by name, the hierarchy to walk, the node
// matrices and its own placement.
class IRagDollSkeleton {
public:
    virtual ~IRagDollSkeleton() = default;
    // Skeleton nodes (bones), indexed from 0.
    virtual uint32_t GetNodeCount() const = 0;
    // The node of a name, -1 when none.
    virtual int FindNode(const char* pszName) const = 0;
    // The hierarchy: entries with the node they stand for (-1 for no bone)
    // and their children, from the root entry.
    virtual const void* GetHierarchyRoot() const = 0;
    virtual int GetHierarchyNodeIndex(const void* pEntry) const = 0;
    virtual uint32_t GetHierarchyChildCount(const void* pEntry) const = 0;
    virtual const void* GetHierarchyChild(const void* pEntry, uint32_t n) const = 0;
    // Each bone relative to its parent, and the object-space matrices the
    // mesh draws with (as many as GetNodeCount).
    virtual const float4x3* GetLocalNodeMatrices() const = 0;
    virtual float4x3* GetObjectNodeMatrices() = 0;
    // The mesh's world matrix with the world-origin offset added.
    virtual float4x3 GetWorldMatrix() const = 0;
    // Places the mesh at an absolute world pose (the offset taken off).
    virtual void SetWorldPlacement(const float4x3& mxWorld) = 0;
};
