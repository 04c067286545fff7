#pragma once
// What a person asks of the crew it belongs to: the shared body meshes, the
// vessel it serves, adoption and the crew's lists of free and detached
// people, the global crew's death and splash samples, and the deck paths.
// The crew manager implements it.
#include "core/List.h"
#include "core/StringA.h"

#include <cstdint>
#include <memory>

class CHumanObject;
class CNavalObject;
class CPathMap;
class CSceneObject;
class CTeam;
struct HUMAN_HIT;

// An animation script playing a small scene on one person.
class IHumanAnimScript {
public:
    virtual ~IHumanAnimScript() = default;
    virtual void Update() = 0;
    virtual bool IsDone() const = 0;
};

class IHumanCrew {
public:
    // The shared mesh of a kind (2 body, 4 low-poly body, 8 first-person
    // mesh); null when there is none. The crew keeps its use.
    virtual CSceneObject* GetSharedHumanMesh(int nKind) const = 0;
    // The vessel of a vessel crew that has one; null for every other crew.
    virtual CNavalObject* GetCrewVessel() const = 0;
    // Makes the person its child.
    virtual void AdoptHuman(CHumanObject& human) = 0;
    virtual void AddFreeHuman(CHumanObject& human) = 0;
    virtual void AddDetachedHuman(CHumanObject& human) = 0;
    virtual const LIST<StringA>& GetDeathSounds() const = 0;
    virtual const LIST<StringA>& GetSplashSounds() const = 0;
    // Null while the crew has no walk graph.
    virtual CPathMap* GetCrewPathMap() const = 0;
    // Who stands at which path-map node: the walkers register themselves
    // under the last two nodes they passed.
    virtual void AddToNode(int32_t nNode, CHumanObject& human) { (void)nNode, (void)human; }
    virtual void RemoveFromNode(int32_t nNode, CHumanObject& human) { (void)nNode, (void)human; }
    // The crew's team of that name; null when it has none.
    virtual CTeam* FindTeam(const StringA& sName) const
    {
        (void)sName;
        return nullptr;
    }
    // A member died of the hit (the crew's bookkeeping and neighbours).
    virtual void OnMemberKilled(CHumanObject& human, const HUMAN_HIT* pHit) { (void)human, (void)pHit; }
    // The person's time is up: the crew removes him at its next update.
    virtual void RemoveHuman(CHumanObject& human) { (void)human; }
    // A boat's crew: a shot man falls as a rag doll instead of a corpse.
    virtual bool IsBoatCrew() const { return false; }
    // The named animation script bound to the person with its parameter;
    // null when the crew knows no script of that name.
    virtual std::unique_ptr<IHumanAnimScript> MakeScript(const StringA& sName, CHumanObject& human, int32_t nParam)
    {
        (void)sName, (void)human, (void)nParam;
        return nullptr;
    }

protected:
    ~IHumanCrew() = default;
};

// A crew duty as the person running it sees it.
class IHumanDuty {
public:
    virtual void SetHuman(CHumanObject* pHuman) = 0;
    // The man holding it now; null for none.
    virtual CHumanObject* GetHolder() const { return nullptr; }
    // Back to its first command, none of them counted as done.
    virtual void RestartCommands() = 0;
    // The command it runs now (null: none) and the game time it may start.
    virtual const StringA* GetCurrentCommand() const { return nullptr; }
    virtual float GetCommandStartTime() const { return 0.0f; }
    // Counts the current command done and moves on; a looping duty starts
    // again after its last, any other keeps no current command.
    virtual void NextCommand() {}

protected:
    ~IHumanDuty() = default;
};
