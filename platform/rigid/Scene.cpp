/*
 * Runs a Bullet world for actors and joints, and reports what happened in it. Each simulate call
 * steps the world, then reports contacts, triggers and broken joints, in that order, by comparing
 * sorted lists of touching pairs with those kept from the call before. Collision rules are asked
 * for at three levels: when a broadphase pair forms, when it is processed, and per pair of child
 * shapes. Overlap and ray queries use the same shapes with a group mask. Releasing an actor has to
 * clear it from each of these lists, since they hold bare pointers.
 */
#include "platform/rigid/Scene.h"

#include "platform/rigid/Actor.h"
#include "platform/rigid/BulletConvert.h"
#include "platform/rigid/Joint.h"
#include "platform/rigid/Sdk.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/Gimpact/btGImpactCollisionAlgorithm.h>

#include <algorithm>
#include <cmath>

namespace rigid {

namespace {

Actor* ActorOf(const btCollisionObject* pObject)
{
    // The cast is unchecked, so an object put into this world needs an Actor or null as its user
    // pointer.
    return pObject ? static_cast<Actor*>(pObject->getUserPointer()) : nullptr;
}

// Child pairs of two compounds (or a compound and a query shape) touch only
// when their groups and flags allow it.
bool RigidChildPairFilter(const btCollisionShape* pShape0, const btCollisionShape* pShape1)
{
    const auto* pA = static_cast<const Shape*>(pShape0->getUserPointer());
    const auto* pB = static_cast<const Shape*>(pShape1->getUserPointer());
    // A query shape has no user pointer and passes; the query's own callback filters the result.
    if (!pA || !pB)
        return true;
    Scene* pScene = pA->getActor().getScene();
    if (!pScene)
        return false;
    return pScene->shapesCollide(*pA, *pB);
}

struct RigidOverlapFilter final : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override
    {
        // Setting a filter callback replaces Bullet's own mask test, so that test is repeated
        // here. It is what keeps two static bodies from forming a pair.
        const bool bMasks = (p0->m_collisionFilterGroup & p1->m_collisionFilterMask) != 0
            && (p1->m_collisionFilterGroup & p0->m_collisionFilterMask) != 0;
        if (!bMasks)
            return false;
        const Actor* pA = ActorOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
        const Actor* pB = ActorOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
        if (!pA || !pB || !pA->getScene())
            return true;
        return pA->getScene()->actorsMayCollide(*pA, *pB);
    }
};

// Table changes and ignored pairs also hold for pairs that already overlap.
void RigidNearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info)
{
    // The broadphase filter is asked only when a pair forms. Asking again here lets a rule changed
    // since then take effect on bodies that still overlap.
    const Actor* pA = ActorOf(static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject));
    const Actor* pB = ActorOf(static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject));
    if (pA && pB && pA->getScene() && !pA->getScene()->actorsMayCollide(*pA, *pB))
        return;
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

const Shape* ShapeOfWrapper(const btCollisionObjectWrapper* pWrap)
{
    // The innermost wrapper may hold a shape without a user pointer, such as one triangle of a
    // mesh, so the search climbs to the parent that has one.
    while (pWrap) {
        if (const void* p = pWrap->getCollisionShape()->getUserPointer())
            return static_cast<const Shape*>(p);
        pWrap = pWrap->m_parent;
    }
    return nullptr;
}

bool QueryableShape(const Shape& shape, uint32_t groupMask)
{
    // Bit n of the mask stands for group n: mask 0x5 accepts groups 0 and 2.
    return (groupMask & (1u << shape.getGroup())) != 0 && !shape.getFlag(ShapeDisableSceneQueries);
}

struct RigidOverlapCollector final : btCollisionWorld::ContactResultCallback {
    RigidOverlapCollector(const btCollisionObject& query, uint32_t mask, std::vector<Shape*>& out, uint32_t limit)
        : m_query(query), m_mask(mask), m_out(out), m_limit(limit) {}

    // Actors with no shape in the mask are never tested, and nothing more
    // once the list is full.
    bool needsCollision(btBroadphaseProxy* pProxy) const override
    {
        if (m_out.size() >= m_limit || !ContactResultCallback::needsCollision(pProxy))
            return false;
        const Actor* pActor = ActorOf(static_cast<const btCollisionObject*>(pProxy->m_clientObject));
        // An object without an actor goes through to the narrow test, but its contacts are dropped
        // later unless a Shape is found for them.
        return !pActor || (pActor->collisionGroupBits() & m_mask) != 0;
    }

    btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper* pW0, int, int,
                             const btCollisionObjectWrapper* pW1, int, int) override
    {
        // Bullet may hand over the query object on either side, so the other one is picked by
        // identity.
        const btCollisionObjectWrapper* pOther = pW0->getCollisionObject() == &m_query ? pW1 : pW0;
        const Shape* pShape = ShapeOfWrapper(pOther);
        // One shape can yield many contact points, so it is listed only once. The limit is checked
        // again because one actor can add several shapes after needsCollision let it in.
        if (pShape && m_out.size() < m_limit && QueryableShape(*pShape, m_mask)
            && std::find(m_out.begin(), m_out.end(), pShape) == m_out.end())
            m_out.push_back(const_cast<Shape*>(pShape));
        return 0;
    }

    const btCollisionObject& m_query;
    uint32_t m_mask;
    std::vector<Shape*>& m_out;
    size_t m_limit;
};

struct RigidRayGather final : btBroadphaseRayCallback {
    RigidRayGather(const btVector3& from, const btVector3& to, std::vector<const btCollisionObject*>& out)
        : m_out(out)
    {
        btVector3 dir = to - from;
        const btScalar len = dir.length();
        // A ray of no length gets an arbitrary direction, which avoids a division by zero.
        dir = len > 0 ? dir / len : btVector3(1, 0, 0);
        for (int i = 0; i < 3; ++i) {
            // Prepares the slab test of the broadphase. A ray from the origin to (0,0,10) has
            // direction (0,0,1), inverse (large, large, 1) and m_lambda_max 10.
            m_rayDirectionInverse[i] = dir[i] == btScalar(0.0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0.0;
        }
        m_lambda_max = dir.dot(to - from);
    }

    bool process(const btBroadphaseProxy* pProxy) override
    {
        m_out.push_back(static_cast<const btCollisionObject*>(pProxy->m_clientObject));
        return true;
    }

    std::vector<const btCollisionObject*>& m_out;
};

struct RigidClosestRay final : btCollisionWorld::ClosestRayResultCallback {
    using ClosestRayResultCallback::ClosestRayResultCallback;

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override
    {
        // Bullet reports only hits no farther than the closest so far, so the latest report wins.
        // The caller must set m_pCurrent before each shape's test.
        m_pHitShape = m_pCurrent;
        // Shapes without triangle information, or with a negative index, report face 0.
        m_faceIndex = result.m_localShapeInfo ? uint32_t(std::max(0, result.m_localShapeInfo->m_triangleIndex)) : 0;
        return ClosestRayResultCallback::addSingleResult(result, normalInWorldSpace);
    }

    Shape* m_pCurrent = nullptr;
    Shape* m_pHitShape = nullptr;
    uint32_t m_faceIndex = 0;
};

// Orders (pair, flags) entries against a bare pair.
struct RigidPairLess {
    // Lets lower_bound look up a pair without making up flags for it. The list must be sorted by
    // pair.
    template <class Entry>
    bool operator()(const Entry& e, const std::pair<Actor*, Actor*>& key) const { return e.first < key; }
};

} // namespace

// The library's world and its parts, in the order they must be made.
struct SceneWorld {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    RigidOverlapFilter filter;
};

Scene::Scene(Sdk& sdk, const SceneDesc& desc) : m_sdk(sdk), m_pWorld(std::make_unique<SceneWorld>())
{
    // Bullet's dispatcher has no handling for GImpact shapes until this registers it.
    btGImpactCollisionAlgorithm::registerAlgorithm(&m_pWorld->dispatcher);
    // These two are globals of the library, shared by all scenes. The filter therefore finds its
    // scene through the shape's actor and not through a stored pointer.
    gCompoundChildShapePairCallback = RigidChildPairFilter;
    gCompoundCompoundChildShapePairCallback = RigidChildPairFilter;
    m_pWorld->world.getPairCache()->setOverlapFilterCallback(&m_pWorld->filter);
    m_pWorld->dispatcher.setNearCallback(RigidNearCallback);
    // Material 0 has to exist from the start, since getMaterial copies it for new entries.
    m_materials.resize(1);
    // At first, each group collides with all groups, its own included.
    for (uint32_t& row : m_groupTable)
        row = 0xFFFFFFFFu;
    setGravity(desc.gravity);
    setTiming(desc.maxTimestep, desc.maxIter, desc.fixedTimestep);
    m_actors.reserve(512);
    m_touching.reserve(256);
    m_touchingNow.reserve(256);
    m_points.reserve(1024);
}

Scene::~Scene()
{
    // Joints go first, while the bodies they link are still in the world. Neither joints nor
    // actors are deleted here: they lose their scene pointer or are detached, and their owners can
    // still release them afterwards.
    for (Joint* pJoint : m_joints) {
        pJoint->RemoveFromWorld();
        pJoint->m_pScene = nullptr;
    }
    for (Actor* pActor : m_actors)
        pActor->DetachFromScene();
}

btDiscreteDynamicsWorld& Scene::bulletWorld() const { return m_pWorld->world; }

void Scene::reportError(int code, const char* message, const char* file, int line) const
{
    m_sdk.reportError(code, message, file, line);
}

void Scene::setGravity(const Vec3& gravity)
{
    m_gravity = gravity;
    m_pWorld->world.setGravity(ToBt(gravity));
}

void Scene::setTiming(float maxTimestep, uint32_t maxIter, bool fixed)
{
    // Written as a negated comparison so that NaN fails as well. On failure the earlier timing
    // stays in force.
    if (!(maxTimestep > 0.0f) || !std::isfinite(maxTimestep)) {
        reportError(ErrorInvalidParameter, "Scene::setTiming: step must be positive", __FILE__, __LINE__);
        return;
    }
    m_step = maxTimestep;
    // At least one, because a substep limit of 0 would switch Bullet to variable stepping.
    m_maxIter = std::max(1u, maxIter);
    m_bFixed = fixed;
}

int Scene::simulate(float dt)
{
    if (!(dt > 0.0f) || !std::isfinite(dt))
        return 0;
    // In fixed mode Bullet runs whole steps and carries the rest over: with a step of 1/60, a dt
    // of 0.04 runs two and keeps about 0.0067 s. With a limit of 8, a dt of 0.21 has 12 steps due
    // but runs 8 and loses the others; the return value is still 12. In variable mode it takes one
    // step of dt.
    const int steps = m_pWorld->world.stepSimulation(dt, m_bFixed ? int(m_maxIter) : 0, m_bFixed ? m_step : dt);
    const float stepLength = m_bFixed ? m_step : dt;
    // The reports run once per call, not once per substep, and also when no step was due. They get
    // the length of one step, since that is what the solver's impulses refer to.
    ReportContacts(stepLength);
    ReportTriggers();
    SweepBrokenJoints(stepLength);
    return steps;
}

void Scene::AddBody(Actor& actor)
{
    btRigidBody* pBody = actor.bulletBody();
    const bool bMoving = !(pBody->isStaticObject() || pBody->isKinematicObject());
    const int group = bMoving ? btBroadphaseProxy::DefaultFilter : btBroadphaseProxy::StaticFilter;
    // Static and kinematic bodies leave out the static group, so they do not pair up with each
    // other.
    const int mask = bMoving ? btBroadphaseProxy::AllFilter
                             : btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter;
    m_pWorld->world.addRigidBody(pBody, group, mask);
}

Actor* Scene::createActor(const ActorDesc& desc)
{
    if (!ValidGroup(desc.group, "Scene::createActor: actor group out of range"))
        return nullptr;
    // All checks come before the actor is made, so a refused description leaves nothing to undo.
    for (const ShapeDesc& shape : desc.shapes) {
        if (!ValidGroup(shape.group, "Scene::createActor: shape group out of range"))
            return nullptr;
        // A plane has no bounds and thus no usable mass. The test is on having a body at all, so
        // kinematic actors are refused too.
        if (shape.type == ShapeType::Plane && desc.body) {
            reportError(ErrorInvalidParameter, "Scene::createActor: a plane on a dynamic actor", __FILE__, __LINE__);
            return nullptr;
        }
    }
    auto* pActor = new Actor(*this, desc);
    AddBody(*pActor);
    m_actors.push_back(pActor);
    return pActor;
}

void Scene::releaseActor(Actor* actor)
{
    if (!actor)
        return;
    // Works on the actor's own scene, not on this one. An actor whose scene is gone is simply
    // deleted.
    if (Scene* pScene = actor->m_pScene) {
        // Joints on the actor break without a report; their owners free them.
        for (Joint* pJoint : pScene->m_joints) {
            if (pJoint->m_desc.actors[0] == actor || pJoint->m_desc.actors[1] == actor) {
                pJoint->RemoveFromWorld();
                // The joint object lives on with a pointer to the dead actor. The broken mark
                // keeps setDesc and the break sweep from using it.
                pJoint->m_bBroken = true;
            }
        }
        // Must precede the delete, because the trigger pairs are matched by asking their shapes
        // for the actor.
        pScene->ForgetActor(actor);
        actor->DetachFromScene();
    }
    delete actor;
}

void Scene::ForgetActor(Actor* actor)
{
    m_actors.erase(std::remove(m_actors.begin(), m_actors.end(), actor), m_actors.end());
    auto touches = [actor](const auto& e) { return e.first.first == actor || e.first.second == actor; };
    // remove_if keeps the order of what remains, so the list stays sorted for the binary searches.
    // The released actor's pairs go silently, with no end-touch or leave report.
    m_touching.erase(std::remove_if(m_touching.begin(), m_touching.end(), touches), m_touching.end());
    auto triggers = [actor](const auto& e) { return &e.first->getActor() == actor || &e.second->getActor() == actor; };
    m_triggerPairs.erase(std::remove_if(m_triggerPairs.begin(), m_triggerPairs.end(), triggers), m_triggerPairs.end());
    for (auto it = m_ignoredPairs.begin(); it != m_ignoredPairs.end();) {
        if (it->first == actor || it->second == actor)
            it = m_ignoredPairs.erase(it);
        else
            ++it;
    }
}

Joint* Scene::createJoint(const JointDesc& desc)
{
    JointDesc d = desc;
    if (!d.actors[0] && !d.actors[1]) {
        reportError(ErrorInvalidParameter, "Scene::createJoint: a joint needs an actor", __FILE__, __LINE__);
        return nullptr;
    }
    for (Actor* pActor : d.actors) {
        // An actor of another scene has its body in another world, which this world's solver does
        // not step.
        if (pActor && pActor->getScene() != this) {
            reportError(ErrorInvalidParameter, "Scene::createJoint: actor of another scene", __FILE__, __LINE__);
            return nullptr;
        }
    }
    // Two null actors were refused above, so equal pointers mean one actor given twice.
    if (d.actors[0] == d.actors[1]) {
        reportError(ErrorInvalidParameter, "Scene::createJoint: an actor joined to itself", __FILE__, __LINE__);
        return nullptr;
    }
    auto* pJoint = new Joint(*this, d);
    m_joints.push_back(pJoint);
    return pJoint;
}

void Scene::releaseJoint(Joint* joint)
{
    if (!joint)
        return;
    // The scene pointer is null once the scene was destroyed; only the object itself is left to
    // free then.
    if (joint->m_pScene)
        joint->m_pScene->ForgetJoint(joint);
    delete joint;
}

void Scene::ForgetJoint(Joint* joint)
{
    m_joints.erase(std::remove(m_joints.begin(), m_joints.end(), joint), m_joints.end());
}

bool Scene::ValidGroup(int group, const char* what) const
{
    if (group >= 0 && group < kGroupCount)
        return true;
    reportError(ErrorInvalidParameter, what, __FILE__, __LINE__);
    return false;
}

void Scene::setGroupCollisionFlag(int group1, int group2, bool enable)
{
    if (!ValidGroup(group1, "Scene::setGroupCollisionFlag: group out of range")
        || !ValidGroup(group2, "Scene::setGroupCollisionFlag: group out of range"))
        return;
    // The table is symmetric: a pair collides or it does not.
    const uint32_t bit1 = 1u << group1;
    const uint32_t bit2 = 1u << group2;
    // Each row is a bit mask of partners. Disabling groups 1 and 3 clears bit 3 (0x8) in row 1 and
    // bit 1 (0x2) in row 3.
    m_groupTable[group1] = enable ? (m_groupTable[group1] | bit2) : (m_groupTable[group1] & ~bit2);
    m_groupTable[group2] = enable ? (m_groupTable[group2] | bit1) : (m_groupTable[group2] & ~bit1);
}

bool Scene::getGroupCollisionFlag(int group1, int group2) const
{
    // Unlike the setter, an out-of-range group is answered quietly with no collision.
    if (group1 < 0 || group1 >= kGroupCount || group2 < 0 || group2 >= kGroupCount)
        return false;
    return (m_groupTable[group1] & (1u << group2)) != 0;
}

uint32_t Scene::groupMask(int group) const
{
    return group >= 0 && group < kGroupCount ? m_groupTable[group] : 0;
}

void Scene::setActorGroupPairFlags(int group1, int group2, uint32_t flags)
{
    if (!ValidGroup(group1, "Scene::setActorGroupPairFlags: group out of range")
        || !ValidGroup(group2, "Scene::setActorGroupPairFlags: group out of range"))
        return;
    // Only this one order is stored. Readers in this class combine both orders, so setting one is
    // enough, but clearing a flag needs both if both were set.
    m_pairFlags[group1][group2] = flags;
}

uint32_t Scene::getActorGroupPairFlags(int group1, int group2) const
{
    if (group1 < 0 || group1 >= kGroupCount || group2 < 0 || group2 >= kGroupCount)
        return 0;
    return m_pairFlags[group1][group2];
}

void Scene::setActorPairIgnored(const Actor& a, const Actor& b, bool ignore)
{
    // Ordering by address makes (a, b) and (b, a) the same key. The pair type is spelled out
    // because minmax returns references to the temporaries &a and &b, which auto would keep after
    // they are gone.
    const std::pair<const Actor*, const Actor*> key = std::minmax(&a, &b);
    if (ignore)
        m_ignoredPairs.insert({key.first, key.second});
    else
        m_ignoredPairs.erase({key.first, key.second});
}

bool Scene::isActorPairIgnored(const Actor& a, const Actor& b) const
{
    if (m_ignoredPairs.empty())
        return false;
    const std::pair<const Actor*, const Actor*> key = std::minmax(&a, &b);
    return m_ignoredPairs.count({key.first, key.second}) != 0;
}

bool Scene::shapesCollide(const Shape& a, const Shape& b) const
{
    // Triggers make no contacts; ReportTriggers tests them separately.
    if (a.isTrigger() || b.isTrigger())
        return false;
    if ((a.getFlags() | b.getFlags()) & ShapeDisableCollision)
        return false;
    return getGroupCollisionFlag(a.getGroup(), b.getGroup());
}

bool Scene::actorsMayCollide(const Actor& a, const Actor& b) const
{
    if (&a == &b)
        return false;
    if ((a.m_actorFlags | b.m_actorFlags) & ActorDisableCollision)
        return false;
    // The ignore flag counts when it is set in either order of the two groups.
    if ((getActorGroupPairFlags(a.getGroup(), b.getGroup()) | getActorGroupPairFlags(b.getGroup(), a.getGroup()))
        & ContactIgnorePair)
        return false;
    if (isActorPairIgnored(a, b))
        return false;
    // Visits the set bits from the lowest up: 0b1010 gives group 1, then 3. One allowed pair of
    // groups is enough here, as the child pair filter later decides for the single shapes. The
    // loop condition also keeps zero from __builtin_ctz, for which its result is undefined.
    uint32_t bits = a.collisionGroupBits();
    while (bits) {
        const int g = __builtin_ctz(bits);
        bits &= bits - 1;
        if (m_groupTable[g] & b.collisionGroupBits())
            return true;
    }
    return false;
}

Material& Scene::getMaterial(int index)
{
    if (index < 0)
        index = 0;
    // Growing fills the gap with copies of material 0 as it is now: asking for index 3 of a list
    // of one adds entries 1 to 3. A returned reference dies when a later call grows the list.
    if (size_t(index) >= m_materials.size())
        m_materials.resize(size_t(index) + 1, m_materials.front());
    return m_materials[size_t(index)];
}

void Scene::ReportContacts(float dt)
{
    btCollisionDispatcher& dispatcher = m_pWorld->dispatcher;
    const int manifoldCount = dispatcher.getNumManifolds();
    m_touchingNow.clear();
    // Reporting pairs, one entry per manifold with contacts: (pair, manifold).
    m_manifolds.clear();
    for (int i = 0; i < manifoldCount; ++i) {
        btPersistentManifold* pManifold = dispatcher.getManifoldByIndexInternal(i);
        if (pManifold->getNumContacts() == 0)
            continue;
        Actor* pA = ActorOf(pManifold->getBody0());
        Actor* pB = ActorOf(pManifold->getBody1());
        if (!pA || !pB)
            continue;
        const uint32_t flags = getActorGroupPairFlags(pA->getGroup(), pB->getGroup())
            | getActorGroupPairFlags(pB->getGroup(), pA->getGroup());
        // Pairs without a reporting flag are left out altogether, so they are not remembered as
        // touching either. Turning a flag on later makes a lasting contact look like a new one.
        if (!(flags & (ContactOnStartTouch | ContactOnEndTouch | ContactOnTouch)))
            continue;
        // One fixed order per pair, whichever body Bullet put first, so that several manifolds of
        // the same two actors fall together.
        const auto key = pA < pB ? std::make_pair(pA, pB) : std::make_pair(pB, pA);
        m_manifolds.push_back({key, i});
    }
    // Sorting groups the manifolds by pair. It also means m_touchingNow is filled in pair order,
    // which the searches below and in the next call rely on.
    std::sort(m_manifolds.begin(), m_manifolds.end());
    // Turns impulses into forces: 0.5 over a step of 1/60 is a force of 30.
    const float invDt = dt > 0.0f ? 1.0f / dt : 0.0f;
    for (size_t begin = 0; begin < m_manifolds.size();) {
        const auto key = m_manifolds[begin].first;
        size_t end = begin;
        ContactPair pair;
        pair.actors[0] = key.first;
        pair.actors[1] = key.second;
        m_points.clear();
        btVector3 normalSum(0, 0, 0), frictionSum(0, 0, 0);
        for (; end < m_manifolds.size() && m_manifolds[end].first == key; ++end) {
            btPersistentManifold* pManifold = dispatcher.getManifoldByIndexInternal(m_manifolds[end].second);
            // Bullet's normal points from body 1 towards body 0. The sign turns it so that normals
            // and sums are those acting on actors[0], even if the manifold has the two the other
            // way round.
            const btScalar sign = ActorOf(pManifold->getBody0()) == key.first ? 1 : -1;
            for (int p = 0; p < pManifold->getNumContacts(); ++p) {
                const btManifoldPoint& pt = pManifold->getContactPoint(p);
                normalSum += pt.m_normalWorldOnB * (pt.m_appliedImpulse * sign);
                frictionSum += (pt.m_lateralFrictionDir1 * pt.m_appliedImpulseLateral1
                                + pt.m_lateralFrictionDir2 * pt.m_appliedImpulseLateral2) * sign;
                ContactPoint cp{};
                // Both branches give the point on the surface of actors[1], since the bodies swap
                // together with the sign.
                cp.position = FromBt(sign > 0 ? pt.getPositionWorldOnB() : pt.getPositionWorldOnA());
                cp.normal = FromBt(pt.m_normalWorldOnB * sign);
                cp.separation = float(pt.getDistance());
                cp.impulse = float(pt.m_appliedImpulse);
                m_points.push_back(cp);
            }
        }
        // Has to happen before the continue below, or the loop would stay on this pair.
        begin = end;
        const uint32_t flags = getActorGroupPairFlags(key.first->getGroup(), key.second->getGroup())
            | getActorGroupPairFlags(key.second->getGroup(), key.first->getGroup());
        const auto prev = std::lower_bound(m_touching.begin(), m_touching.end(), key, RigidPairLess{});
        const bool bWasTouching = prev != m_touching.end() && prev->first == key;
        // Recorded even if nobody listens, so a receiver set later sees a lasting contact as such.
        // The flags are stored for the end report, which comes when the pair is no longer looked
        // up.
        m_touchingNow.push_back({key, flags});
        // With both flags set, the first report carries start and touch, and later ones carry
        // touch alone.
        const uint32_t events = flags & (ContactOnTouch | (bWasTouching ? 0u : uint32_t(ContactOnStartTouch)));
        if (!events || !m_pContactReport)
            continue;
        pair.sumNormalForce = FromBt(normalSum * invDt);
        pair.sumFrictionForce = FromBt(frictionSum * invDt);
        // Points into the shared buffer, which the next pair overwrites; a receiver must copy what
        // it wants to keep.
        pair.points = m_points.data();
        pair.pointCount = uint32_t(m_points.size());
        m_pContactReport->onContactNotify(pair, events);
    }
    // Pairs that touched before and no longer do.
    for (const auto& entry : m_touching) {
        // Merely losing the contact points is enough to end a touch; the bodies may still overlap
        // in the broadphase. The end report carries no points or forces.
        const auto now = std::lower_bound(m_touchingNow.begin(), m_touchingNow.end(), entry.first,
                                          RigidPairLess{});
        if (now != m_touchingNow.end() && now->first == entry.first)
            continue;
        if (!(entry.second & ContactOnEndTouch) || !m_pContactReport)
            continue;
        ContactPair pair;
        pair.actors[0] = entry.first.first;
        pair.actors[1] = entry.first.second;
        m_pContactReport->onContactNotify(pair, ContactOnEndTouch);
    }
    // Swapping hands the new list to the next call and keeps both buffers' storage.
    m_touching.swap(m_touchingNow);
}

void Scene::ReportTriggers()
{
    m_triggerPairsNow.clear();
    for (Actor* pActor : m_actors) {
        for (uint32_t s = 0; s < pActor->getNbShapes(); ++s) {
            Shape* pTrigger = pActor->getShape(s);
            if (!pTrigger->isTrigger() || pTrigger->getFlag(ShapeDisableCollision))
                continue;
            // Each trigger shape is tested against all other actors, so the cost grows with
            // triggers times actors. An actor without a broadphase handle is not in the world and
            // is skipped.
            for (Actor* pOther : m_actors)
                if (pOther != pActor && pOther->bulletBody()->getBroadphaseHandle()
                    && !isActorPairIgnored(*pActor, *pOther))
                    CollectTriggerPairs(*pTrigger, *pOther);
        }
    }
    // Both lists must be sorted for the binary searches, here and in the next call.
    std::sort(m_triggerPairsNow.begin(), m_triggerPairsNow.end());
    if (m_pTriggerReport) {
        for (const auto& pair : m_triggerPairsNow) {
            const bool bBefore = std::binary_search(m_triggerPairs.begin(), m_triggerPairs.end(), pair);
            const uint32_t status = bBefore ? TriggerStay : TriggerEnter;
            // The status doubles as a flag bit: the trigger's own flags choose which of enter,
            // stay and leave are reported.
            if (pair.first->getFlags() & status)
                m_pTriggerReport->onTrigger(*pair.first, *pair.second, status);
        }
        for (const auto& pair : m_triggerPairs) {
            if (!std::binary_search(m_triggerPairsNow.begin(), m_triggerPairsNow.end(), pair)
                && (pair.first->getFlags() & TriggerLeave))
                m_pTriggerReport->onTrigger(*pair.first, *pair.second, TriggerLeave);
        }
    }
    // Done with or without a receiver, so one set later gets stay, not enter, for shapes already
    // inside.
    m_triggerPairs.swap(m_triggerPairsNow);
}

// The trigger is tested against each shape of the other actor on its own: a
// query against the actor's compound builds and frees the compound's child
// tests every step, where a pair of plain shapes takes its test from the
// dispatcher's pool.
void Scene::CollectTriggerPairs(Shape& trigger, Actor& other)
{
    const btTransform triggerPose = ToBt(trigger.getGlobalPose());
    btVector3 triggerMin, triggerMax;
    trigger.bulletShape()->getAabb(triggerPose, triggerMin, triggerMax);
    // Both collision objects are temporaries that do not join the world; they only lend a pose to
    // the shapes.
    btCollisionObject query;
    query.setCollisionShape(trigger.bulletShape());
    query.setWorldTransform(triggerPose);
    for (uint32_t s = 0; s < other.getNbShapes(); ++s) {
        Shape* pShape = other.getShape(s);
        // contactPairTest does not consult the world's filters, so flags and groups are checked by
        // hand. Two triggers do not report each other.
        if (pShape->isTrigger() || pShape->getFlag(ShapeDisableCollision) || !QueryableShape(*pShape, 0xFFFFFFFFu)
            || !getGroupCollisionFlag(trigger.getGroup(), pShape->getGroup()))
            continue;
        const btTransform pose = ToBt(pShape->getGlobalPose());
        btVector3 shapeMin, shapeMax;
        pShape->bulletShape()->getAabb(pose, shapeMin, shapeMax);
        // A cheap bounds test spares most distant shapes the narrow test.
        if (!TestAabbAgainstAabb2(triggerMin, triggerMax, shapeMin, shapeMax))
            continue;
        btCollisionObject shapeObject;
        shapeObject.setCollisionShape(pShape->bulletShape());
        shapeObject.setWorldTransform(pose);
        struct Touch final : btCollisionWorld::ContactResultCallback {
            btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper*, int, int,
                                     const btCollisionObjectWrapper*, int, int) override
            {
                // Any reported point counts as touching; its depth is not looked at.
                bTouching = true;
                return 0;
            }
            bool bTouching = false;
        } touch;
        m_pWorld->world.contactPairTest(&query, &shapeObject, touch);
        if (touch.bTouching)
            m_triggerPairsNow.push_back({&trigger, pShape});
    }
}

void Scene::SweepBrokenJoints(float dt)
{
    for (size_t i = 0; i < m_joints.size();) {
        Joint* pJoint = m_joints[i];
        float maxForce = 0.0f, maxTorque = 0.0f;
        pJoint->getBreakable(maxForce, maxTorque);
        // Joints with both limits at FLT_MAX are unbreakable and are not measured. Joints already
        // broken are passed over, so a break is reported once.
        if (pJoint->m_bBroken || !pJoint->m_bInWorld || (maxForce >= FLT_MAX && maxTorque >= FLT_MAX)) {
            ++i;
            continue;
        }
        float force = 0.0f, torque = 0.0f;
        pJoint->Measure(dt, force, torque);
        if (force <= maxForce && torque <= maxTorque) {
            ++i;
            continue;
        }
        // Taken out and marked before the callback, which therefore sees the joint as broken.
        pJoint->RemoveFromWorld();
        pJoint->m_bBroken = true;
        // Uses the force if it passed its limit, even when the torque did too. A force of 600 over
        // a step of 1/60 is reported as 10.
        const float impulse = (force > maxForce ? force : torque) * dt;
        // A true result lets the scene delete the joint. The index stays put then, because the
        // next joint has moved into this slot. Otherwise the owner still has to release it.
        if (m_pNotify && m_pNotify->onJointBreak(impulse, *pJoint)) {
            m_joints.erase(m_joints.begin() + std::ptrdiff_t(i));
            delete pJoint;
            continue;
        }
        ++i;
    }
}

uint32_t Scene::OverlapShapes(btCollisionObject& query, uint32_t groupMask, std::vector<Shape*>& out,
                              uint32_t maxShapes) const
{
    // The collector appends to the list and counts what is already there against the limit, so
    // callers clear it first.
    RigidOverlapCollector collector(query, groupMask, out, maxShapes);
    m_pWorld->world.contactTest(&query, collector);
    return uint32_t(out.size());
}

uint32_t Scene::overlapSphereShapes(const Vec3& center, float radius, uint32_t groupMask,
                                    std::vector<Shape*>& out, uint32_t maxShapes) const
{
    out.clear();
    // The negated comparison also turns away NaN.
    if (!(radius > 0.0f))
        return 0;
    btSphereShape sphere(radius);
    btCollisionObject query;
    query.setCollisionShape(&sphere);
    query.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    return OverlapShapes(query, groupMask, out, maxShapes);
}

uint32_t Scene::overlapCapsuleShapes(const Vec3& p0, const Vec3& p1, float radius, uint32_t groupMask,
                                     std::vector<Shape*>& out, uint32_t maxShapes) const
{
    out.clear();
    if (!(radius > 0.0f))
        return 0;
    const btVector3 a = ToBt(p0), b = ToBt(p1);
    const btVector3 axis = b - a;
    const btScalar length = axis.length();
    // Bullet's capsule height is the distance between the cap centres, which is the segment
    // length. From (0,0,0) to (0,4,0) with radius 1 it is centred at (0,2,0) and reaches from y =
    // -1 to 5.
    btCapsuleShape capsule(radius, length);
    // The capsule's own axis is y; turn it onto the segment.
    btQuaternion turn = btQuaternion::getIdentity();
    // Coinciding end points give no direction; the capsule is then a sphere and needs no turn.
    if (length > 1e-6f) {
        btVector3 up(0, 1, 0);
        btVector3 dir = axis / length;
        // Takes its vectors by reference and normalizes them in place, hence the named variables.
        turn = shortestArcQuatNormalize2(up, dir);
    }
    btCollisionObject query;
    query.setCollisionShape(&capsule);
    query.setWorldTransform(btTransform(turn, (a + b) * 0.5f));
    return OverlapShapes(query, groupMask, out, maxShapes);
}

Shape* Scene::raycastClosestShape(const Vec3& origin, const Vec3& direction, uint32_t groupMask, RaycastHit& hit,
                                  float maxDistance) const
{
    // Reset before any early return, so a miss leaves no data from an earlier hit.
    hit = RaycastHit{};
    if (!(maxDistance > 0.0f) || !std::isfinite(maxDistance))
        return nullptr;
    const btVector3 from = ToBt(origin);
    // The direction is not normalized, so it should have unit length. With (0,0,2) and maxDistance
    // 10, a hit halfway lies 20 * 0.5 = 10 away but is reported at distance 5.
    const btVector3 to = from + ToBt(direction) * maxDistance;
    if (!FiniteVec(from) || !FiniteVec(to))
        return nullptr;
    // The candidate list is a member shared by all ray casts of this scene, so two casts must not
    // run at the same time.
    m_queryObjects.clear();
    RigidRayGather gather(from, to, m_queryObjects);
    m_pWorld->broadphase.rayTest(from, to, gather);
    RigidClosestRay closest(from, to);
    const btTransform fromTr(btQuaternion::getIdentity(), from);
    const btTransform toTr(btQuaternion::getIdentity(), to);
    for (const btCollisionObject* pObject : m_queryObjects) {
        const Actor* pActor = ActorOf(pObject);
        if (!pActor)
            continue;
        // Relies on each actor's collision shape being a compound whose child s belongs to
        // getShape(s).
        const btCompoundShape& compound = *static_cast<const btCompoundShape*>(pObject->getCollisionShape());
        for (uint32_t s = 0; s < pActor->getNbShapes(); ++s) {
            Shape* pShape = pActor->getShape(s);
            if (!QueryableShape(*pShape, groupMask) || pShape->getFlag(ShapeDisableRaycasting))
                continue;
            closest.m_pCurrent = pShape;
            // Testing the children one by one ties a hit to its Shape and lets each be filtered by
            // its own flags. The closest fraction carries over, so a later shape only counts if it
            // is no farther.
            btCollisionWorld::rayTestSingle(fromTr, toTr, const_cast<btCollisionObject*>(pObject),
                                            pShape->bulletShape(),
                                            pObject->getWorldTransform() * compound.getChildTransform(int(s)),
                                            closest);
        }
    }
    if (!closest.hasHit() || !closest.m_pHitShape)
        return nullptr;
    hit.shape = closest.m_pHitShape;
    hit.worldImpact = FromBt(closest.m_hitPointWorld);
    hit.worldNormal = FromBt(closest.m_hitNormalWorld.normalized());
    hit.distance = float(closest.m_closestHitFraction) * maxDistance;
    hit.faceID = closest.m_faceIndex;
    hit.materialIndex = closest.m_pHitShape->getMaterial();
    return closest.m_pHitShape;
}

} // namespace rigid
