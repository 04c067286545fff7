// The process-wide buoyancy solver's object in the scene graph: its medium
// settings reach the property editor only, an edit lands in the physics
// system's solver, and releasing it only takes it out of the scene.
#include "WorldFixture.h"

#include "../edax/FieldEditor.h"
#include "edax/FieldName.h"
#include "physics/BuoyancySolver.h"
#include "world/CBuoyancySolverObject.h"

#include <string>
#include <vector>

namespace worldtest {
namespace {

using edaxtest::FieldEditor;

// Gives the tests a started physics system and an editor that notes the fields shown to it and
// supplies edited values.
class BuoyancySolverObjectTest : public WorldFixture {
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        // The solver belongs to the physics system, so this comes before any call of Solver.
        PhysicsAPI::Instance().Init();
        EdaxEditor::Register(&m_editor);
    }
    void TearDown() override
    {
        // The editor is a member of the fixture, so its registration ends before it is destroyed.
        EdaxEditor::Register(nullptr);
        WorldFixture::TearDown();
    }
    // Reaches the solver without going through the scene object, so a test sees what an edit
    // really changed there. The pointer is not checked.
    static CBuoyancySolver& Solver() { return *PhysicsAPI::Instance().GetBuoyancySolver(); }

    FieldEditor m_editor;
};

TEST_F(BuoyancySolverObjectTest, MediumSettingsShowInEditorPassesOnly)
{
    CBuoyancySolverObject object;
    EXPECT_EQ(object.GetName(), "buoyancy_solver");
    object.InsertIntoTree(nullptr, nullptr, 0, 0);
    // Compares the whole list, so a new field or a changed order fails here too.
    EXPECT_EQ(m_editor.fields,
              (std::vector<std::string>{"name", "transformation", "pressure_dump_factor", "friction_dump_factor",
                                        "viscosity_dump_factor", "enable_buoyancy_normal_pressure_method",
                                        "medium_density"}));
    const std::string sData = object.SaveToString().c_str();
    EXPECT_NE(sData.find("buoyancy_solver"), std::string::npos);
    EXPECT_EQ(sData.find("medium_density"), std::string::npos);
    // This text is part of the pressure, friction and viscosity names, so one search covers the
    // three.
    EXPECT_EQ(sData.find("dump_factor"), std::string::npos);
}

// Editing one factor resets the effective values of the others too, not just its own.
TEST_F(BuoyancySolverObjectTest, AnEditReachesTheSystemsSolverAndResetsTheEffectiveFactors)
{
    CBuoyancySolverObject object;
    Solver().SetCoefficients({0.5f, 0.25f, 2.0f});
    // If the effective factor already equalled the set one, the later checks could pass without
    // any reset.
    ASSERT_NE(Solver().m_fPressureFactor, Solver().m_fPressureDumpFactor);
    m_editor.sEdited = "pressure_dump_factor";
    m_editor.fEdited = 120.0f;
    object.ReadFromEditor(EdaxFieldId("pressure_dump_factor"), nullptr);
    EXPECT_EQ(Solver().m_fPressureDumpFactor, 120.0f);
    EXPECT_EQ(Solver().m_fPressureFactor, 120.0f);
    // Friction was not edited, yet its effective factor has left the value given by
    // SetCoefficients and is back at the default.
    EXPECT_EQ(Solver().m_fFrictionFactor, CBuoyancySolver::kFrictionDumpFactor);
    EXPECT_EQ(Solver().m_fViscosityFactor, CBuoyancySolver::kViscosityDumpFactor);
    m_editor.sEdited = "medium_density";
    m_editor.fEdited = 1025.0f;
    object.ReadFromEditor(EdaxFieldId("medium_density"), nullptr);
    EXPECT_EQ(Solver().m_fMediumDensity, 1025.0f);
}

// The object lives on the stack, so this works only because neither its own Release nor that of
// its parent deletes it.
TEST_F(BuoyancySolverObjectTest, ReleaseOnlyLeavesTheSceneAndUpdatesKeepIt)
{
    // Declared before the root holder and therefore destroyed after it.
    CBuoyancySolverObject object;
    RootHolder root;
    root->AttachChild(&object);
    m_log.clear();
    root->UpdateScene();
    EXPECT_EQ(object.GetParent(), root.pRoot) << "its update keeps it";
    object.Release();
    EXPECT_EQ(object.GetParent(), nullptr);
    EXPECT_EQ(root->GetChildCount(), 0u);
    // A released object can join the scene again.
    root->AttachChild(&object);
    root->Release();  // the object outlives the root that held it
    // The root is gone, so the holder must not keep pointing at it.
    root.pRoot = nullptr;
    EXPECT_EQ(object.GetParent(), nullptr);
    EXPECT_EQ(object.GetName(), "buoyancy_solver");
}

} // namespace
} // namespace worldtest
