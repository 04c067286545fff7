// The tracked object pointer where it meets the object: it empties itself
// when the object ends, whichever way the object ends.
#include "WorldFixture.h"

#include "config/InteractiveObjectTrigger.h"
#include "config/ITriggerTarget.h"
#include "world/ObjectPtr.h"

namespace worldtest {
namespace {

using ObjectPtrTest = WorldFixture;

// An object a trigger can watch: its trigger view and its object view share
// one release signal.
class Buoy : public CAbstract3DObject, public ITriggerTarget {
public:
    float3 GetPosition() const override { return CAbstract3DObject::GetPosition(); }
};

TEST_F(ObjectPtrTest, EveryPointerReadsNullOnceTheObjectIsReleased) {
    RootHolder root;
    auto* pBoat = new CAbstract3DObject();
    auto* pGun = new CAbstract3DObject();
    root->AttachChild(pBoat);
    pBoat->AttachChild(pGun);
    ObjectPtr target(pBoat), shooter(pGun), second(pGun);
    ObjectPtr copy(shooter);
    ObjectPtr assigned;
    assigned.Assign(copy);
    pBoat->Release();  // ends the gun with it
    for (const ObjectPtr* p : {&target, &shooter, &second, &copy, &assigned})
        EXPECT_EQ(p->Get(), nullptr);
}

TEST_F(ObjectPtrTest, ObjectEndingItselfInTheUpdateEmptiesItsPointers) {
    RootHolder root;
    auto* pTorpedo = new Probe(m_log, "torpedo");
    root->AttachChild(pTorpedo);
    ObjectPtr pointer(pTorpedo);
    pTorpedo->m_bAlive = false;
    root->UpdateScene();
    EXPECT_EQ(pointer.Get(), nullptr);
}

TEST_F(ObjectPtrTest, ResetToTheSameObjectKeepsOneConnectionAndNullCopiesStayNull) {
    auto* pBoat = new CAbstract3DObject();
    ObjectPtr pointer(pBoat);
    pointer.Reset(pBoat);
    pointer.Assign(pointer);
    EXPECT_EQ(pBoat->signalRelease.size(), 1u);
    ObjectPtr empty;
    ObjectPtr copy(empty);
    EXPECT_EQ(copy.Get(), nullptr);
    EXPECT_EQ(pBoat->signalRelease.size(), 1u) << "a null copy connects nothing";
    {
        ObjectPtr shortLived(pBoat);
        EXPECT_EQ(pBoat->signalRelease.size(), 2u);
    }
    EXPECT_EQ(pBoat->signalRelease.size(), 1u) << "a pointer that dies first leaves no connection";
    pBoat->Release();
    EXPECT_EQ(pointer.Get(), nullptr);
}

TEST_F(ObjectPtrTest, WatchingTriggerLetsGoOfAReleasedObject) {
    RootHolder root;
    auto* pBuoy = new Buoy();
    auto* pOther = new Buoy();
    root->AttachChild(pBuoy);
    root->AttachChild(pOther);
    auto* pTrigger = new InteractiveObjectTrigger();
    root->AddTrigger(pTrigger);
    std::vector<ITriggerTarget*> seen;
    pTrigger->signal.connect([&](ITriggerTarget* p) { seen.push_back(p); });
    pTrigger->addInteractiveObject(pBuoy);
    pTrigger->addInteractiveObject(pOther);
    root->Resume();
    root->UpdateScene();
    pTrigger->run(0.0f);
    ObjectPtr pointer(pBuoy);
    pBuoy->Release();
    EXPECT_EQ(pointer.Get(), nullptr);
    Frame(*root, 0.1f);  // the trigger tests its objects: the released one is skipped
    EXPECT_EQ(seen, (std::vector<ITriggerTarget*>{pOther}));
}

} // namespace
} // namespace worldtest
