#pragma once
#include "core/Array.h"
#include "core/RefPtr.h"
#include "core/StringA.h"
#include "core/Vector.h"
#include "render/API3DEffect.h"
#include "render/RenderTargetSet.h"

#include <cstdint>

class CGameObject;
class ICamera;

// A small off-screen pass: the listed objects' subsets whose names begin
// with the filter, drawn with one effect into one target texture. The list
// is refilled for every Render.
struct RenderToTexturePass {
    RefPtr<API3DEffect> pEffect;
    RenderTargetSet targets;
    ARRAY<CGameObject*> objects;  // not owned
    StringA sFilter;              // empty: every subset
    float4 clearColour;

    // Fills the pass in place: a target of the size and format with a depth
    // surface, and the effect; without the effect the pass stays unusable
    // (no targets).
    static void Create(RenderToTexturePass& pass, uint32_t nWidth, uint32_t nHeight, uint32_t dwFormat,
                       const float4& colour, const StringA& sEffectFile, const StringA& sFilter);
    // Appends a non-null object (duplicates too).
    static void AddObject(RenderToTexturePass& pass, CGameObject* pObject);
    // The first entry's texture is the pass's result.
    static const RenderTargetSet& GetTargets(const RenderToTexturePass& pass) { return pass.targets; }
    // Draws and empties the list; nothing while a mission loads.
    static void Render(RenderToTexturePass& pass, ICamera& camera);
    // Whether a subset of that name passes the filter: its name cut to the
    // filter's length and lower-cased equals the filter.
    static bool PassesFilter(const StringA& sSubset, const StringA& sFilter);
};
