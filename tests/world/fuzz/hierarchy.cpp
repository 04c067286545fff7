// Drives a scene root and a pool of objects with a byte-coded sequence of
// attach, detach, release, update, path lookups and time curves, inside and
// outside the immediate-change window; ASan catches any use after release,
// and the tree's invariants are checked after every step.
#include "config/FrameValues.h"
#include "core/Logger.h"
#include "world/CAbstract3DObject.h"
#include "world/CRootObject.h"
#include "world/ObjectPtr.h"
#include "world/TimeCurve.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace {

// Runs the input as a small program on a root and eight objects: one byte picks an operation and
// the next ones its operands. After each step the tree is walked from the root and a broken link
// aborts the run. Objects can be ended or detached midway, so the pool holds handles that are
// tested before use, and the cleanup releases detached objects separately from the root.
class HierarchyFuzzReader {
public:
    HierarchyFuzzReader(const uint8_t* data, size_t size) : m_pData(data), m_size(size) {}
    bool More() const { return m_pos < m_size; }
    uint8_t Byte() { return m_pos < m_size ? m_pData[m_pos++] : 0; }
    float Float()
    {
        switch (Byte() % 8) {
        case 0: return std::numeric_limits<float>::quiet_NaN();
        case 1: return std::numeric_limits<float>::infinity();
        default: return static_cast<float>(static_cast<int8_t>(Byte())) * 0.5f;
        }
    }
    // Joins up to five parts with no separator of its own: bytes 3, 0, 2, 4 give "a/..".
    std::string Path()
    {
        static const char* const kParts[] = {"a", "B", "/", ".", "..", " ", "c", "//", "x"};
        std::string path;
        for (int n = Byte() % 6; n > 0; --n)
            path += kParts[Byte() % 9];
        return path;
    }

private:
    const uint8_t* m_pData;
    size_t m_size;
    size_t m_pos = 0;
};

void HierarchyFuzzCheck(bool bOk)
{
    // An abort, unlike an assert, also stops builds that define NDEBUG.
    if (!bOk)
        std::abort();
}

// Every child points back at its parent and no object is its own ancestor.
void CheckTree(const CAbstract3DObject* pObject, int nDepth)
{
    // Nine objects can nest at most eight deep, so reaching 64 means a cycle; the limit also ends
    // the recursion before the stack runs out.
    HierarchyFuzzCheck(nDepth < 64);
    for (uint32_t i = 0; i < pObject->GetChildCount(); ++i) {
        const CAbstract3DObject* pChild = pObject->GetChild(i);
        HierarchyFuzzCheck(pChild && pChild->GetParent() == pObject);
        CheckTree(pChild, nDepth + 1);
    }
}

// Must not exceed the number of names below, which the setup loop indexes by pool position.
constexpr int kPoolSize = 8;
const char* const kHierarchyFuzzNames[] = {"a", "b", "c", "A", "boat", "..", "", "x"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_bQuiet = [] {
        Logger::Instance().SetThreshold(5);
        return true;
    }();
    (void)s_bQuiet;
    HierarchyFuzzReader in(data, size);
    FrameValues& frame = CurrentFrame();
    frame.fRealTime = 10.0f;
    frame.bInLogic = true;
    auto* pRoot = new CRootObject();
    pRoot->Resume();
    std::vector<ObjectPtr> pool;
    for (int i = 0; i < kPoolSize; ++i) {
        auto* pObject = new CAbstract3DObject();
        pObject->SetName(kHierarchyFuzzNames[i]);
        pool.emplace_back(pObject);
        pRoot->AttachChild(pObject);
    }
    // Remainder 8 of 9 picks the root, otherwise the remainder of 8 picks a pool entry: 17 gives
    // the root and 9 gives entry 1. The result is null when the entry's object has gone.
    const auto pick = [&]() -> CAbstract3DObject* {
        const uint8_t b = in.Byte();
        return b % (kPoolSize + 1) == kPoolSize ? pRoot : pool[b % kPoolSize].Get();
    };
    for (int step = 0; in.More() && step < 300; ++step) {
        switch (in.Byte() % 8) {
        case 0:
            // Only the parent is tested; the child may be null, the parent itself, its ancestor or
            // the root.
            if (CAbstract3DObject* pParent = pick())
                pParent->AttachChild(pick());
            break;
        case 1:
            if (CAbstract3DObject* pParent = pick())
                pParent->DetachChild(pick());
            break;
        case 2:
            // The root is spared because later steps and the cleanup still use it.
            if (CAbstract3DObject* pObject = pick(); pObject && pObject != pRoot)
                pObject->Release();
            break;
        case 3:
            frame.bInLogic = !frame.bInLogic;
            break;
        case 4:
            // Moves time by 0 to 12.75 seconds, so a step of no length is covered too.
            frame.fRealTime += static_cast<float>(in.Byte()) * 0.05f;
            pRoot->AdvanceClock();
            pRoot->UpdateScene();
            HierarchyFuzzCheck(std::isfinite(pRoot->Clock().fTime) && std::isfinite(pRoot->GetTimeScale()));
            break;
        case 5:
            if (CAbstract3DObject* pFrom = pick())
                (void)pFrom->FindByPath(in.Path().c_str());
            break;
        case 6: {
            // Zero to three points, unsorted and possibly NaN; the clock check in the update step
            // must hold even so.
            std::vector<float2> points;
            for (int n = in.Byte() % 4; n > 0; --n)
                points.push_back({in.Float(), in.Float()});
            pRoot->AddTimeCurve(TimeCurve(points));
            break;
        }
        default:
            if (CAbstract3DObject* pObject = pick())
                (void)pObject->GetPath();
            break;
        }
        CheckTree(pRoot, 0);
    }
    // Objects let go of by a detach are not in the tree: end them too.
    frame.bInLogic = true;
    // One update with the logic flag set lets waiting changes settle before the loop asks which
    // objects are outside the tree.
    pRoot->UpdateScene();
    // Releasing one object may end others below it, so each handle is read afresh on its turn.
    for (ObjectPtr& p : pool)
        if (CAbstract3DObject* pObject = p.Get(); pObject && pObject->GetRoot() != pRoot)
            pObject->Release();
    pRoot->Release();
    frame.Unbind();
    return 0;
}
