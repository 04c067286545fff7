#include "core/Array.h"
#include "core/List.h"
#include "core/RefClass.h"
#include "core/RefPtr.h"
#include "core/TrackedPtr.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Reaches the lock of a locked counted object, so a test can hold a release
// at the point where it re-checks the count.
struct RefClassProbe {
    static std::mutex& LockOf(RefClass<1>& object) { return object.m_lock; }
};

namespace {

// Records its destructions and the count it saw while being destroyed.
struct Log {
    int nDestroyed = 0;
    int32_t nCountInDestructor = 0;
};

template <int Locked>
class Counted : public RefClass<Locked> {
public:
    explicit Counted(Log& log) : m_log(log) {}
    ~Counted() override
    {
        ++m_log.nDestroyed;
        m_log.nCountInDestructor = this->GetRefCount();
    }

private:
    Log& m_log;
};

using Single = Counted<0>;
using Shared = Counted<1>;

template <class T>
class RefCountTyped : public ::testing::Test {};
using CountedKinds = ::testing::Types<Single, Shared>;
TYPED_TEST_SUITE(RefCountTyped, CountedKinds);

TYPED_TEST(RefCountTyped, LastReleaseDestroysOnce)
{
    Log log;
    auto* pObject = new TypeParam(log);
    EXPECT_EQ(pObject->GetRefCount(), 0);
    RefPtr<TypeParam> holder(pObject);
    EXPECT_EQ(pObject->GetRefCount(), 1);
    {
        RefPtr<TypeParam> copy(holder);
        RefPtr<TypeParam> other;
        other = copy;
        EXPECT_EQ(pObject->GetRefCount(), 3);
    }
    EXPECT_EQ(pObject->GetRefCount(), 1);
    holder = holder; // self-assignment keeps the object
    EXPECT_EQ(log.nDestroyed, 0);
    EXPECT_EQ(pObject->GetRefCount(), 1);
    holder.Reset();
    EXPECT_EQ(holder.Get(), nullptr);
    EXPECT_EQ(log.nDestroyed, 1);
    EXPECT_EQ(log.nCountInDestructor, RefClass<0>::kDeadCount);
    holder.Reset(); // an empty holder releases nothing
    EXPECT_EQ(log.nDestroyed, 1);

    // An object released with no reference at all is destroyed too.
    Log unheld;
    (new TypeParam(unheld))->Release();
    EXPECT_EQ(unheld.nDestroyed, 1);
}

// Holds the only reference to another object.
class Parent : public RefClass<0> {
public:
    RefPtr<RefClass<0>> child;
};

// A holder takes the new reference before dropping the old one: assigning an
// object kept alive only by the old one must not destroy it.
TEST(RefPtrTest, AssignmentAddsBeforeReleasing)
{
    Log log;
    RefPtr<Parent> parent(new Parent);
    auto* pChild = new Single(log);
    parent->child = pChild;
    RefPtr<RefClass<0>> holder(parent.Get());
    parent.Reset();
    holder = static_cast<Parent*>(holder.Get())->child; // the parent dies here
    EXPECT_EQ(log.nDestroyed, 0);
    EXPECT_EQ(holder.Get(), pChild);
    EXPECT_EQ(pChild->GetRefCount(), 1);
    holder.Reset();
    EXPECT_EQ(log.nDestroyed, 1);
}

// An object whose destructor resets the holder that is releasing it.
class ResetsHolder : public RefClass<0> {
public:
    explicit ResetsHolder(RefPtr<ResetsHolder>*& ppHolder, int& nDestroyed)
        : m_ppHolder(ppHolder), m_nDestroyed(nDestroyed)
    {
    }
    ~ResetsHolder() override
    {
        ++m_nDestroyed;
        m_ppHolder->Reset();
    }

private:
    RefPtr<ResetsHolder>*& m_ppHolder;
    int& m_nDestroyed;
};

TEST(RefPtrTest, ReleaseThatReachesBackFindsTheHolderEmpty)
{
    int nDestroyed = 0;
    RefPtr<ResetsHolder>* pHolder = nullptr;
    RefPtr<ResetsHolder> holder(new ResetsHolder(pHolder, nDestroyed));
    pHolder = &holder;
    holder.Reset();
    EXPECT_EQ(nDestroyed, 1);
    EXPECT_EQ(holder.Get(), nullptr);
}

// Graphics resources reach their count through a virtual base.
class Resource : public virtual RefClass<0> {
public:
    explicit Resource(Log& log) : m_log(log) {}
    ~Resource() override { ++m_log.nDestroyed; }

private:
    Log& m_log;
};
class Bindable : public virtual RefClass<0> {};
class Texture : public Resource, public Bindable {
public:
    using Resource::Resource;
};

TEST(RefPtrTest, VirtualBaseShareOneCount)
{
    Log log;
    RefPtr<Texture> texture(new Texture(log));
    RefPtr<Resource> resource(texture);
    RefPtr<Bindable> bindable(texture);
    RefPtr<RefClass<0>> base(texture);
    EXPECT_EQ(texture->GetRefCount(), 4);
    texture.Reset();
    resource.Reset();
    bindable.Reset();
    EXPECT_EQ(log.nDestroyed, 0);
    base.Reset();
    EXPECT_EQ(log.nDestroyed, 1);
}

TEST(RefPtrTest, ArraysAndRangesOfHolders)
{
    Log log;
    auto* pObject = new Single(log);
    {
        ARRAY<RefPtr<Single>> holders;
        for (int i = 0; i < 10; ++i)
            holders.Add(RefPtr<Single>(pObject));
        holders.Add(holders[0]); // grows while copying its own element
        EXPECT_EQ(pObject->GetRefCount(), 11);
        holders.RemoveAt(0);
        EXPECT_EQ(pObject->GetRefCount(), 10) << "the vacated slot holds no reference";

        alignas(RefPtr<Single>) unsigned char raw[3 * sizeof(RefPtr<Single>)];
        FillRefPtrRange(raw, 3, holders[0]);
        EXPECT_EQ(pObject->GetRefCount(), 13);
        ReleaseRefPtrRange(reinterpret_cast<RefPtr<Single>*>(raw), 3);
        EXPECT_EQ(pObject->GetRefCount(), 10);
        FillRefPtrRange(nullptr, 3, holders[0]);
        EXPECT_EQ(pObject->GetRefCount(), 10);
    }
    EXPECT_EQ(log.nDestroyed, 1);
}

// Eight threads add and release references to one object; each holds its
// own reference until the end, so the last of them destroys it.
TEST(RefCountThreadTest, ConcurrentReleasesDestroyExactlyOnce)
{
    constexpr int kThreads = 8;
    constexpr int kRounds = 1000;
    for (int attempt = 0; attempt < 20; ++attempt) {
        Log log;
        auto* pObject = new Shared(log);
        std::vector<RefPtr<Shared>> own(kThreads, RefPtr<Shared>(pObject));
        std::atomic<bool> bGo{false};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                while (!bGo.load())
                    std::this_thread::yield();
                for (int i = 0; i < kRounds; ++i) {
                    RefPtr<Shared> a(own[t]);
                    RefPtr<Shared> b = a;
                    b.Reset();
                }
                own[t].Reset();
            });
        }
        bGo.store(true);
        for (std::thread& th : threads)
            th.join();
        ASSERT_EQ(log.nDestroyed, 1) << "attempt " << attempt;
        EXPECT_EQ(log.nCountInDestructor, RefClass<1>::kDeadCount);
    }
}

// A reference added while a release waits to re-check the count revives the
// object: it survives with a working lock and dies on its last release.
TEST(RefCountThreadTest, RevivalKeepsObjectAndLock)
{
    Log log;
    auto* pObject = new Shared(log);
    pObject->AddRef();
    std::unique_lock<std::mutex> hold(RefClassProbe::LockOf(*pObject));
    std::thread releaser([pObject] { pObject->Release(); });
    while (pObject->GetRefCount() != 0)
        std::this_thread::yield();
    pObject->AddRef(); // the revival
    hold.unlock();
    releaser.join();
    EXPECT_EQ(log.nDestroyed, 0);
    EXPECT_EQ(pObject->GetRefCount(), 1);

    // The surviving object can go through the locked release again.
    pObject->AddRef();
    pObject->Release();
    pObject->Release();
    EXPECT_EQ(log.nDestroyed, 1);
}

// Two releases both see the count reach 0 (a revival in between) and wait on
// the lock together: exactly one of them destroys the object, after the
// other has left it.
TEST(RefCountThreadTest, RacingReleasesUnderLockDestroyOnce)
{
    Log log;
    auto* pObject = new Shared(log);
    pObject->AddRef();
    std::unique_lock<std::mutex> hold(RefClassProbe::LockOf(*pObject));
    std::thread first([pObject] { pObject->Release(); });
    while (pObject->GetRefCount() != 0)
        std::this_thread::yield();
    pObject->AddRef();
    std::thread second([pObject] { pObject->Release(); });
    while (pObject->GetRefCount() != 0)
        std::this_thread::yield();
    hold.unlock();
    first.join();
    second.join();
    EXPECT_EQ(log.nDestroyed, 1);
    EXPECT_EQ(log.nCountInDestructor, RefClass<1>::kDeadCount);
}

// A scene object as the engine has it: its destructor announces its end first.
struct SceneObject {
    sigc::signal<void()> signalRelease;
    ~SceneObject() { signalRelease.emit(); }
};

TEST(TrackedPtrTest, EmptiesWhenItsObjectDies)
{
    auto pObject = std::make_unique<SceneObject>();
    TrackedPtr<SceneObject> tracked(pObject.get());
    TrackedPtr<SceneObject> copy(tracked);
    TrackedPtr<SceneObject> assigned;
    assigned = copy;
    LIST<TrackedPtr<SceneObject>> list;
    list.AddTail(tracked);
    EXPECT_EQ(tracked.Get(), pObject.get());
    EXPECT_EQ(list.At(0).Get(), pObject.get());
    EXPECT_EQ(pObject->signalRelease.size(), 4u);

    pObject.reset();
    EXPECT_EQ(tracked.Get(), nullptr);
    EXPECT_EQ(copy.Get(), nullptr);
    EXPECT_EQ(assigned.Get(), nullptr);
    EXPECT_EQ(list.At(0).Get(), nullptr);
    EXPECT_FALSE(tracked);
}

// A holder that dies first, or moves to another object, leaves nothing
// connected to the old one (the sanitizer would catch a late call).
TEST(TrackedPtrTest, LeavesNoConnectionBehind)
{
    SceneObject first;
    auto pSecond = std::make_unique<SceneObject>();
    {
        auto pHolder = std::make_unique<TrackedPtr<SceneObject>>(&first);
        EXPECT_EQ(first.signalRelease.size(), 1u);
        pHolder.reset();
        EXPECT_EQ(first.signalRelease.size(), 0u);
    }
    TrackedPtr<SceneObject> moving(&first);
    moving.Reset(pSecond.get());
    EXPECT_EQ(first.signalRelease.size(), 0u);
    EXPECT_EQ(pSecond->signalRelease.size(), 1u);
    pSecond.reset();
    EXPECT_EQ(moving.Get(), nullptr);
    moving = &first;
    moving = nullptr;
    EXPECT_EQ(first.signalRelease.size(), 0u);
}

} // namespace
