#include "view/ParticleSystem.h"

#include "Dx9ApiFixture.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

namespace {
class ParticleMaterialGlTest : public testsupport::Dx9ApiFixture {
protected:
    testsupport::LogCapture m_log;
};
} // namespace

// The shipped library loads on a real device and the four kinds' materials
// build with the mesh-size macros (-1 where no layer of the kind exists).
TEST_F(ParticleMaterialGlTest, TheShippedLibraryLoadsWithItsFourMaterials)
{
    ParticleSystem system;
    system.Load();
    EXPECT_GE(system.GetEffects().size(), 6u);
    for (int32_t k = 0; k < ParticleDesc::KIND_COUNT; ++k) {
        const RefPtr<API3DMaterial>& pMaterial = system.GetKindMaterial(k);
        ASSERT_TRUE(pMaterial) << ParticleSystem::kMaterialNames[k];
        EXPECT_TRUE(pMaterial->m_pDecl) << ParticleSystem::kMaterialNames[k];
    }
    // Every sprite layer uses the quad: on level 9 the billboard kind is
    // uniform; below it no kind is.
    EXPECT_EQ(system.IsUniformMesh(ParticleDesc::BILLBOARD), m_pApi->m_nShaderLevel >= 9);
    EXPECT_FALSE(system.IsUniformMesh(ParticleDesc::MESH));
    system.Clear();
}
