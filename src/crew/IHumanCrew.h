#pragma once
// What a person asks of the crew it belongs to: the shared body meshes, the
// vessel it serves, adoption and the crew's lists of free and detached
// people, the global crew's death and splash samples, and the deck paths.
// The crew manager implements it.
#include "core/List.h"
#include "core/StringA.h"

class CHumanObject;
class CNavalObject;
class CPathMap;
class CSceneObject;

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

protected:
    ~IHumanCrew() = default;
};

// A crew duty as the person running it sees it.
class IHumanDuty {
public:
    virtual void SetHuman(CHumanObject* pHuman) = 0;
    // Back to its first command, none of them counted as done.
    virtual void RestartCommands() = 0;

protected:
    ~IHumanDuty() = default;
};
