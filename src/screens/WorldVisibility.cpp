// The map world's visibility pass: contacts the player's side does not see
// leave the map, ghosts mark where they were last seen, and sunk vessels
// leave a marker.
#include "screens/World.h"

#include "config/StartParameters.h"
#include "gui/GenericContainer.h"
#include "screens/FixedIcon.h"
#include "screens/Icon.h"
#include "screens/MapVisibility.h"
#include "screens/PathJoint.h"
#include "screens/PhantomIcon.h"
#include "screens/ScreensHost.h"
#include "view/CameraPolicyInput.h"
#include "world/CAbstractInteractiveObject.h"

#include <algorithm>

namespace Gui {

namespace {

// Keys that keep every contact on the map while debug input is on.
constexpr int32_t kKeyF11 = 87;
// The right-hand member of the last key pair tested in skipsVisibility, next to F11.
constexpr int32_t kKeyZ = 44;

} // namespace

// Missing start parameters count as debug input being off, so the normal visibility rules apply.
// The three key checks are joined by "and": ctrl, shift and the F11/Z pair must pass in the same
// call. Nothing latches, so the hiding resumes on the first pass after the keys are let go.
bool World::skipsVisibility()
{
    const INITIAL_PARAMS* pParams = GetLoadedStartParameters();
    return pParams && pParams->debug_input && PolicyKeys::IsDown(PolicyKeys::kLeftCtrl, PolicyKeys::kRightCtrl) &&
           PolicyKeys::IsDown(PolicyKeys::kLeftShift, PolicyKeys::kRightShift) && PolicyKeys::IsDown(kKeyF11, kKeyZ);
}

// The visibility pass runs before any drawing, so the frame is drawn from lists that are already
// pruned.
void World::render(Renderer& renderer)
{
    syncVisibility();
    // The areas lie under everything; the cone and the labels over it all.
    drawDetectionAreas(renderer);
    StretchingContainer::render(renderer);
    drawCameraCone(renderer);
    drawLabels(renderer);
}

// Compares addresses only and never looks into the object, so it also works for a pointer whose
// unit is gone.
bool World::hasIcon(const CAbstractInteractiveObject* pObject) const
{
    return std::any_of(m_icons.begin(), m_icons.end(),
                       [pObject](const RefPtr<Icon>& icon) { return icon->rawObject() == pObject; });
}

// The snapshot carries the contacts of the previous pass into this one, and the order of steps
// depends on it. A contact shown in pass 1 is in the snapshot; in pass 2 its icon is hidden and
// leaves m_icons, and makeGhosts still finds it in the snapshot and makes its ghost. The snapshot
// is then rebuilt without it, so pass 3 makes no second ghost.
void World::syncVisibility()
{
    takeOutParked();
    dropGoneUnits();
    if (m_icons.empty())
        return;
    // Rebuilt from the friendly units that still have a live object, after the gone ones were
    // dropped, so the raw pointers are good for this pass.
    m_observers.clear();
    for (const RefPtr<Icon>& icon : m_icons)
        if (CAbstractInteractiveObject* pObject = icon->getLiveObject())
            if (pObject->GetRelation() == RELATION_FRIEND)
                m_observers.push_back(pObject);
    if (!skipsVisibility()) {
        const auto unseen = [this](const RefPtr<Icon>& icon) {
            const CAbstractInteractiveObject* pObject = icon->getLiveObject();
            // Icons without a live object are left alone here, and friends pass before the
            // costlier sight test.
            if (!pObject || pObject->GetRelation() == RELATION_FRIEND ||
                isShownOnMap(pObject, m_observers.data(), uint32_t(m_observers.size())))
                return false;
            // Hiding is what marks the icon for makeGhosts, which finds it among the container's
            // children after it has left m_icons.
            icon->hide();
            return true;
        };
        m_icons.erase(std::remove_if(m_icons.begin(), m_icons.end(), unseen), m_icons.end());
    }
    // Must come before makeGhosts: it also strips dead and destroyed units from the snapshot, so
    // that these leave no ghost.
    expireGhosts();
    makeGhosts();
    m_snapshot.clear();
    for (const RefPtr<Icon>& icon : m_icons)
        if (icon->rawObject())
            m_snapshot.push_back(icon->rawObject());
}

void World::dropGoneUnits()
{
    // Hidden, an icon goes back to the pool with the next cycle's clearing.
    const auto lost = [](const RefPtr<Icon>& icon) {
        if (!icon->lostObject())
            return false;
        icon->hide();
        return true;
    };
    m_icons.erase(std::remove_if(m_icons.begin(), m_icons.end(), lost), m_icons.end());
    const auto orphaned = [](const RefPtr<PathJoint>& flag) {
        if (!flag->lostVessel())
            return false;
        flag->forgetHover();
        flag->unparent();
        return true;
    };
    m_flags.erase(std::remove_if(m_flags.begin(), m_flags.end(), orphaned), m_flags.end());
}

void World::expireGhosts()
{
    // A ghost goes when its time is up or when its contact has an icon again, so the two are not
    // shown together.
    const auto gone = [this](const RefPtr<PhantomIcon>& ghost) {
        // The ghost of a unit destroyed since stays until it expires.
        const CAbstractInteractiveObject* pObject = ghost->rawObject();
        if (!ghost->isExpired() && !(pObject && hasIcon(pObject)))
            return false;
        ghost->unparent();
        return true;
    };
    m_ghosts.erase(std::remove_if(m_ghosts.begin(), m_ghosts.end(), gone), m_ghosts.end());
    // The snapshot holds raw pointers, so the object must be known to exist before IsDead reads
    // it.
    const auto forgotten = [](CAbstractInteractiveObject* pObject) {
        return !IsWorldObjectAlive(pObject) || pObject->IsDead();
    };
    m_snapshot.erase(std::remove_if(m_snapshot.begin(), m_snapshot.end(), forgotten), m_snapshot.end());
}

// A ghost is made for each hidden icon whose live object was on the map in the last pass. The
// hidden icon is still a child of the container, so its sprite and transform give the last seen
// look and place.
void World::makeGhosts()
{
    if (m_snapshot.empty())
        return;
    const uint32_t count = m_pObjects->getNumChilds();
    for (uint32_t i = 0; i < count; ++i) {
        auto* pIcon = dynamic_cast<Icon*>(m_pObjects->getChild(i));
        // Ghosts pass the cast to Icon too, so they are ruled out by type, or a hidden ghost could
        // produce another.
        if (!pIcon || pIcon->visibleFlag() || dynamic_cast<PhantomIcon*>(pIcon))
            continue;
        CAbstractInteractiveObject* pObject = pIcon->getLiveObject();
        if (!pObject || std::find(m_snapshot.begin(), m_snapshot.end(), pObject) == m_snapshot.end())
            continue;
        RefPtr<PhantomIcon> ghost = PhantomIcon::create(pIcon->sprite(), pIcon->localTransform(), m_full,
                                                        currentIconScale(), this, kGhostColor, pObject);
        ghost->switchPickable(false);
        // New ghosts go to the tail, so the loop below walks backwards and stops at the first that
        // has a parent. With three old ghosts and two new ones it attaches two and stops at the
        // third.
        m_ghosts.push_back(ghost);
    }
    // Added after the walk, which the new children would otherwise join.
    for (auto ghost = m_ghosts.rbegin(); ghost != m_ghosts.rend() && !(*ghost)->parentContainer(); ++ghost)
        m_pObjects->addChild(ghost->Get(), {0.0f, 0.0f}, kGhostLayer, false);
}

void World::watchDeath(CAbstractInteractiveObject* pVessel)
{
    // Handles that have become empty are cleared first, so the list does not grow with every
    // vessel ever watched.
    m_watched.erase(std::remove_if(m_watched.begin(), m_watched.end(), [](const ObjectPtr& held) { return !held; }),
                    m_watched.end());
    // A second connection would place two markers for one sinking.
    if (std::any_of(m_watched.begin(), m_watched.end(), [pVessel](const ObjectPtr& held) { return held == pVessel; }))
        return;
    pVessel->signalDeath.connect(sigc::bind(sigc::mem_fun(*this, &World::addDeathPlace), pVessel));
    m_watched.emplace_back(pVessel);
}

void World::addDeathPlace(CAbstractInteractiveObject* pVessel)
{
    if (ScreensHost::client().isMissionUnloading())
        return;
    // Only vessels on the map in the last pass leave a marker; otherwise it would give away the
    // sinking of a contact the player never saw.
    if (std::find(m_snapshot.begin(), m_snapshot.end(), pVessel) == m_snapshot.end())
        return;
    // The map is the x/z plane and the height is dropped: a vessel at (100, 5, 300) is marked at
    // (100, 300).
    const float3 position = pVessel->GetPosition();
    const float3 direction = pVessel->GetDirection();
    RefPtr<FixedIcon> marker =
        FixedIcon::create(this, "Map.DeathPlace", {position.x, position.z}, {direction.x, direction.z});
    marker->switchPickable(false);
    m_pObjects->addChild(marker.Get(), {0.0f, 0.0f}, kGhostLayer, false);
    ++m_deathPlaces;
}

} // namespace Gui
