#pragma once

class CAbstractInteractiveObject;

namespace NAI {

// What a target filter tells the AI of its owner: the naval AI, the
// aircraft AI and the shore base implement it. Every call has a default
// that does nothing, so an owner hears only what it cares for.
class IFilterNotices {
public:
    // A vessel owner: an enemy came into sight (remember it, first sighting,
    // alarm count, awaited kind). An aircraft owner: its enemy-spotted hook.
    virtual void OnEnemyAlarm(CAbstractInteractiveObject& object) { (void)object; }
    // A vessel owner remembers the object as the last one detected, without
    // raising the alarm (an enemy torpedo seen at once).
    virtual void OnDetectedRemembered(CAbstractInteractiveObject& object) { (void)object; }
    // An aircraft owner saw an enemy torpedo come out of the murk.
    virtual void OnTorpedoSighted(CAbstractInteractiveObject& object) { (void)object; }
    // A vessel owner was made to see an object from outside: one more
    // detection, remembered as the last.
    virtual void OnIncluded(CAbstractInteractiveObject& object) { (void)object; }
    // A vessel owner has kept a ship in sight near enough and long enough to
    // know what it is.
    virtual void OnRecognized(CAbstractInteractiveObject& object) { (void)object; }
    // A vessel owner sees no enemy any more.
    virtual void OnAllClear() {}

protected:
    ~IFilterNotices() = default;
};

} // namespace NAI
