/*
 * Keeps the heights in a single half-float target that is both drawn to and later sampled.
 * OnHeightsBound clears whatever targets the device has bound at that moment, so the heights must
 * be bound before it runs: the base class does that before its quad, and ClearHeights does it
 * itself.
 */
#include "water/HeightDesignerDX10.h"

#include "render/CAPID3D.h"

namespace heightdesignerdx10 {

constexpr uint32_t kClearColourAndDepth = CAPID3D::CLEAR_TARGET | CAPID3D::CLEAR_ZBUFFER;

} // namespace heightdesignerdx10

bool HeightDesignerDX10::Init(CSea3Object& sea)
{
    // Emptied first, so that a failed creation leaves no old target behind; BindHeightTexture and
    // ClearHeights then do nothing.
    m_Heights.Clear();
    if (g_pAPI3D)
        if (RefPtr<API3DBaseTexture> pF16 = CreateHeightTarget(kHalfFloatFormat, 0))
            m_Heights = RenderTargetSet(pF16, RefPtr<API3DSurface>(), -1);
    InitShared(sea, "Environment/Sea4", false);
    return true;
}

void HeightDesignerDX10::BindHeightTexture(API3DEffect& effect)
{
    if (m_Heights.GetTargetCount() == 0)
        return;
    effect.SetTextureParameter(effect.GetParameterBySemantic("TEX_HEIGHTMAP", API3DHANDLE::None()),
                               m_Heights.GetTarget(0).Get());
}

void HeightDesignerDX10::OnHeightsBound()
{
    const float4 zero(0.0f, 0.0f, 0.0f, 0.0f);
    g_pAPI3D->Clear(heightdesignerdx10::kClearColourAndDepth, &zero, 1.0f, 0, 0, nullptr);
}

void HeightDesignerDX10::ClearHeights()
{
    if (!g_pAPI3D || m_Heights.GetTargetCount() == 0)
        return;
    m_SavedTargets = g_pAPI3D->m_CurrentTargets;
    g_pAPI3D->SetRenderTarget(m_Heights, true);
    OnHeightsBound();
    g_pAPI3D->SetRenderTarget(m_SavedTargets, true);
    m_SavedTargets = m_Heights;
}
