/*
 * Load turns the first model of a cached container into actors and joints, and StoreToFiles writes
 * their state back into that container. Bodies are built before joints, because a joint finds its
 * two actors by name. Shape record counts are kept in the order of the described bodies, and each
 * joint made by AddJoint remembers the index of its description. The model owns its actors and
 * joints, and Release deletes them. Owner and collision group are also stored in the model, so
 * actors made later receive them. A separate map links skeleton nodes to actors by name.
 */
#include "physics/PhysModel.h"

#include "core/FileSystem.h"
#include "core/Logger.h"
#include "core/State.h"
#include "edax/RecordField.h"
#include "physics/BuoyancyMesh.h"
#include "physics/D6Joint.h"
#include "physics/PVQRecords.h"
#include "physics/PhysActor.h"
#include "physics/PhysModelManager.h"
#include "physics/PhysShape.h"
#include "physics/PhysicsAPI.h"
#include "physics/RagDollSkeleton.h"
#include "platform/rigid/Actor.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr const char* kPhysModelSource = "PHYSICS/PhysModel";
} // namespace

CPhysModel::CPhysModel(int nCollisionGroup) : m_nCollisionGroup(nCollisionGroup) {}

CPhysModel::~CPhysModel() { Release(); }

// Expects a path already found when bResolved is set, and otherwise searches for the name. A
// missing container and one without models both give false, but in the second case the container
// stays held.
bool CPhysModel::Load(const StringA& sName, bool bResolved)
{
    const StringA sPath = bResolved ? sName : CFileSystem::Instance().FindFile(sName, true);
    ScopedSearchPath scope(sPath);
    m_bLoaded = false;
    m_pContainer = PhysicsAPI::Instance().GetModelCache()->GetContainer(sPath);
    if (!m_pContainer)
        return false;
    if (!m_pContainer->vecModels.empty()) {
        BuildFromModel(m_pContainer->vecModels.front());
        m_bLoaded = true;
    }
    return m_bLoaded;
}

void CPhysModel::BuildFromModel(PVQ::Model& model)
{
    m_sName = model.name;
    for (PVQ::RigidBody& body : model.vecRigidBodies) {
        // The count comes from the description, not from the shapes that get built, so GetSolidity
        // can tell a body described without shapes from one whose shapes failed to build. Its
        // place in the list matches the actor's place in m_vecActors.
        m_vecShapeRecords.push_back(body.vecShapes.size());
        const bool bKinematic = (body.rigidBodyFlags & PVQ::RigidBody::Kinematic) != 0;
        const bool bDynamic = !(body.rigidBodyFlags & PVQ::RigidBody::Static);
        auto* pActor = new CPhysActor(m_nCollisionGroup, bKinematic, bDynamic);
        m_vecActors.push_back(pActor);
        pActor->BuildFromDesc(body);
        pActor->SetOwner(m_pOwner);
    }
    // Joints wait until the loop above has named the actors, since AddJoint looks both up by those
    // names.
    for (size_t i = 0; i < model.vecJoints.size(); ++i)
        AddJoint(model.vecJoints[i], int(i));
    m_bLoaded = true;
}

CPhysActor* CPhysModel::AddActor(bool bKinematic)
{
    auto* pActor = new CPhysActor(m_nCollisionGroup, bKinematic, true);
    m_vecActors.push_back(pActor);
    pActor->SetOwner(m_pOwner);
    return pActor;
}

// Returns null and adds nothing when either body is unknown, so a joint's place in the list can
// differ from its place in the description. If the first of three joints is refused, the list
// holds two joints with description indices 1 and 2.
CPhysJoint* CPhysModel::AddJoint(const PVQ::Joint& desc, int nDescIndex)
{
    const int nFirst = FindActorIndex(desc.rigidBody1.c_str());
    const int nSecond = FindActorIndex(desc.rigidBody2.c_str());
    if (nFirst < 0 || nSecond < 0) {
        Logger::Instance().Log(Logger::Error, kPhysModelSource, __LINE__,
                               "Joint \"%s\" names a body the model \"%s\" lacks (\"%s\", \"%s\"); not built",
                               desc.name.c_str(), m_sName.c_str(), desc.rigidBody1.c_str(), desc.rigidBody2.c_str());
        return nullptr;
    }
    auto* pJoint = new CD6Joint();
    m_listJoints.push_back(pJoint);
    m_vecJointDesc.push_back(nDescIndex);
    pJoint->Create(desc, m_vecActors[size_t(nFirst)], m_vecActors[size_t(nSecond)]);
    return pJoint;
}

void CPhysModel::Release()
{
    // Joints go before actors, so that each is released while the actors it links still exist.
    for (CPhysJoint* pJoint : m_listJoints)
        delete pJoint;
    m_listJoints.clear();
    m_vecJointDesc.clear();
    for (CPhysActor* pActor : m_vecActors)
        delete pActor;
    m_vecActors.clear();
    m_vecShapeRecords.clear();
    m_bLoaded = false;
    m_pContainer.reset();
}

// Reports the first described body that fails a test, in list order. An actor without a library
// actor is passed over by the built-shape test, but it still needs a shape record.
CPhysModel::Solidity CPhysModel::GetSolidity() const
{
    // Described bodies come first; actors added in code follow them.
    if (m_vecShapeRecords.empty() || m_vecActors.size() < m_vecShapeRecords.size())
        return Solidity::NoBody;
    for (size_t i = 0; i < m_vecShapeRecords.size(); ++i) {
        if (m_vecShapeRecords[i] == 0)
            return Solidity::BodyWithoutShapeRecords;
        if (m_vecActors[i]->GetSDKActor() && m_vecActors[i]->GetShapeList().empty())
            return Solidity::NoShapeBuilt;
    }
    return Solidity::Solid;
}

void CPhysModel::SetOwner(IPhysOwner* pOwner)
{
    m_pOwner = pOwner;
    for (CPhysActor* pActor : m_vecActors)
        pActor->SetOwner(pOwner);
}

void CPhysModel::Enable()
{
    for (CPhysActor* pActor : m_vecActors) {
        pActor->WakeUp();
        pActor->SetCollision(true);
    }
    m_bDisabled = false;
}

void CPhysModel::Disable()
{
    for (CPhysActor* pActor : m_vecActors) {
        pActor->PutToSleep();
        pActor->SetCollision(false);
    }
    m_bDisabled = true;
}

void CPhysModel::MakeKinematic()
{
    for (CPhysActor* pActor : m_vecActors) {
        pActor->SetKinematic(true);
        pActor->PutToSleep();
    }
    m_bKinematic = true;
}

// Stored in the model as well, because AddActor and BuildFromModel pass this value to new actors.
void CPhysModel::SetCollisionGroup(int nGroup)
{
    m_nCollisionGroup = nGroup;
    for (CPhysActor* pActor : m_vecActors)
        pActor->SetCollisionGroup(nGroup);
}

void CPhysModel::MakeDynamic()
{
    for (CPhysActor* pActor : m_vecActors) {
        pActor->SetKinematic(false);
        pActor->WakeUp();
    }
    m_bKinematic = false;
}

// With no actors the result is the empty box, the starting value of the union.
AABB CPhysModel::GetBounds() const
{
    if (m_vecActors.size() == 1)
        return m_vecActors.front()->GetWorldBounds();
    AABB box = AABB::Empty();
    for (const CPhysActor* pActor : m_vecActors)
        box.Union(pActor->GetWorldBounds());
    return box;
}

void CPhysModel::Transform(const float4x3& mx)
{
    // The matrix multiplies on the right, so it applies after the actor's own pose, in world
    // space. The pose it starts from is the one at the current game time, which may be
    // interpolated.
    for (CPhysActor* pActor : m_vecActors)
        pActor->SetGlobalPose(pActor->GetGlobalPose() * mx);
}

// The first match wins when names repeat. A null name is compared as an empty one, so it finds an
// unnamed actor; -1 means no match.
int CPhysModel::FindActorIndex(const char* pszName) const
{
    for (size_t i = 0; i < m_vecActors.size(); ++i)
        if (std::strcmp(m_vecActors[i]->GetName().c_str(), pszName ? pszName : "") == 0)
            return int(i);
    return -1;
}

// Node k is stored at entry k + 1, hence the extra entry. An actor at index 2 named after node 5
// goes into entry 6, and GetNodeForActor(2) then returns 5. Actors whose name matches no node are
// left out, and if two actors match one node the later one stays.
void CPhysModel::BuildNodeMap(const IRagDollSkeleton& skeleton)
{
    m_vecNodeToActor.assign(size_t(skeleton.GetNodeCount()) + 1, kNoActor);
    m_vecNodeToActor[0] = 0;
    for (size_t i = 0; i < m_vecActors.size(); ++i) {
        const int k = skeleton.FindNode(m_vecActors[i]->GetName().c_str());
        if (k >= 0 && size_t(k) + 1 < m_vecNodeToActor.size())
            m_vecNodeToActor[size_t(k) + 1] = uint16_t(i);
    }
}

int CPhysModel::GetNodeForActor(int nActor) const
{
    // Entry 0 stands for the mesh's root and always holds actor 0: the
    // bones start at entry 1, so actor 0 finds its own bone too.
    for (size_t i = 1; i < m_vecNodeToActor.size(); ++i)
        if (m_vecNodeToActor[i] == nActor)
            return int(i) - 1;
    return -1;
}

void CPhysModel::Transfer(EdaxArchive& ar)
{
    RecordField(ar, m_sName, "name");
    RecordField(ar, m_sFileName, "file_name");
    RecordField(ar, m_sBuoyancyMesh, "buoyancy_mesh");
    RecordField(ar, m_fPressureCoef, "pressure_coef");
    RecordField(ar, m_fFrictionCoef, "friction_coef");
    RecordField(ar, m_fViscosityFact, "viscosity_fact");
    RecordField(ar, m_fWaterHeightMul, "water_height_mul");
    RecordField(ar, m_vecActors, "actor");
    RecordField(ar, m_listJoints, "joint");
    // After a read, a hull on the first actor takes the new coefficients at once. The file is
    // loaded only when the record brought no actors but did name a file.
    if (ar.Has(EDAX_READ)) {
        if (!m_vecActors.empty() && m_vecActors.front()->GetBuoyancyMesh())
            m_vecActors.front()->GetBuoyancyMesh()->ApplyCoefficients(m_fPressureCoef, m_fFrictionCoef,
                                                                      m_fViscosityFact, m_fWaterHeightMul);
        else if (m_vecActors.empty() && !m_sFileName.IsEmpty()) {
            // Load appends to the actor and joint lists without clearing them, so leftovers must
            // go first.
            Release();
            Load(CFileSystem::Instance().FindFile(m_sFileName, true), true);
        }
    } else if (ar.IsData() && ar.IsWriting() && !ar.IsEditor()) {
        StoreToFiles();
    }
}

// Matches actors to bodies and shapes to shape records by position, stopping at the shorter list.
// With three described bodies and a fourth actor added in code, the fourth is not written. Joints
// go through their stored index instead, since refused joints shift their positions.
bool CPhysModel::StoreToFiles()
{
    if (!m_pContainer || m_pContainer->vecModels.empty())
        return false;
    PVQ::Model& model = m_pContainer->vecModels.front();
    for (size_t i = 0; i < m_vecActors.size() && i < model.vecRigidBodies.size(); ++i) {
        m_vecActors[i]->SaveToDesc(model.vecRigidBodies[i]);
        PVQ::RigidBody& body = model.vecRigidBodies[i];
        const std::vector<CPhysShape*>& shapes = m_vecActors[i]->GetShapeList();
        for (size_t s = 0; s < shapes.size() && s < body.vecShapes.size(); ++s)
            shapes[s]->SaveToDesc(body.vecShapes[s]);
    }
    for (size_t j = 0; j < m_listJoints.size(); ++j) {
        const int nDesc = m_vecJointDesc[j];
        if (nDesc >= 0 && size_t(nDesc) < model.vecJoints.size())
            m_listJoints[j]->SaveToDesc(model.vecJoints[size_t(nDesc)]);
    }
    return m_pContainer->SaveFiles();
}

// The hull is made after the whole document is read, because it needs the actors, the mesh name
// and the coefficients together.
void CPhysModel::LoadXml(XmlDocument& doc)
{
    EdaxStruct::LoadXml(doc);
    OnLoaded();
}

void CPhysModel::OnLoaded()
{
    if (m_vecActors.empty() || m_sBuoyancyMesh.IsEmpty())
        return;
    // The hull is held here until it has loaded, so a failed load destroys it and leaves the
    // actor's present hull alone. On success release() hands ownership to the actor.
    auto pHull = std::make_unique<BuoyancyMesh>(m_vecActors.front());
    if (!pHull->LoadFromFile(m_sBuoyancyMesh))
        return;
    pHull->ApplyCoefficients(m_fPressureCoef, m_fFrictionCoef, m_fViscosityFact, m_fWaterHeightMul);
    m_vecActors.front()->SetBuoyancyMesh(pHull.release());
}

// Runs in both directions, as the node's own direction decides. Actors are keyed by index ("0",
// "1" and so on), so a saved state fits only a model whose actors come in the same order. Saving
// creates missing nodes; when loading, an actor without a node is skipped and keeps its current
// state. A null node gives false.
bool CPhysModel::TransferState(SaveLoadSystem::State* pNode)
{
    if (!pNode)
        return false;
    SaveLoadSystem::State* pActors = pNode->GetChild("m_vecActors");
    if (!pActors && pNode->GetDirection() == SaveLoadSystem::State::Save) {
        pActors = new SaveLoadSystem::State(SaveLoadSystem::State::Save);
        pNode->SetChild("m_vecActors", pActors);
    }
    if (!pActors)
        return true;
    for (size_t i = 0; i < m_vecActors.size(); ++i) {
        const StringA sKey = FormatString("%u", unsigned(i));
        SaveLoadSystem::State* pActor = pActors->GetChild(sKey);
        if (!pActor && pActors->GetDirection() == SaveLoadSystem::State::Save) {
            pActor = new SaveLoadSystem::State(SaveLoadSystem::State::Save);
            pActors->SetChild(sKey, pActor);
        }
        // SaveState just forwards to TransferState, so this call restores the actor too when the
        // node is loading.
        if (pActor)
            m_vecActors[i]->SaveState(pActor);
    }
    return true;
}

StringA CPhysModel::GetEditorCaption() const
{
    const unsigned long long address = reinterpret_cast<uintptr_t>(this);
    if (m_sName.IsEmpty())
        return FormatString("$unnamed [CPhysModel] (0x%llx)", address);
    return FormatString("%s [CPhysModel] (0x%llx)", m_sName.c_str(), address);
}
