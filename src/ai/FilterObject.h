#pragma once
#include "world/CAbstractInteractiveObject.h"
#include "world/ObjectPtr.h"

#include <cstdint>

namespace NAI {

// What the owner of a filter knows of one candidate.
enum VisibilityStatus : int32_t {
    Unseen = 0,
    // The owner knows the object is there but does not see it.
    Detected = 1,
    Visible = 2,
};

// One candidate of a filter's list. The object is held weakly: once it is
// released the record reads as a free one (null object, Unseen).
struct SFilterObject {
    ObjectPtr pObject;
    // Filled only before a save and read after a load.
    uint32_t m_dwObjectID = 0;
    VisibilityStatus m_eVisibilityStatus = Unseen;
    bool m_bRecognized = false;
    float m_fRecognizeProc = 0.0f;

    CAbstractInteractiveObject* Get() const noexcept
    {
        return static_cast<CAbstractInteractiveObject*>(pObject.Get());
    }
    // The status, Unseen once the object is gone.
    VisibilityStatus Status() const noexcept { return pObject ? m_eVisibilityStatus : Unseen; }
    // Holds an object with a status; the progress survives only while the
    // same object stays visible. A null object makes the record free.
    void Set(CAbstractInteractiveObject* pNew, VisibilityStatus eStatus)
    {
        if (eStatus != Visible || pNew != Get())
            m_fRecognizeProc = 0.0f;
        pObject.Reset(pNew);
        m_eVisibilityStatus = pNew ? eStatus : Unseen;
    }
    void SetStatus(VisibilityStatus eStatus)
    {
        if (eStatus != Visible)
            m_fRecognizeProc = 0.0f;
        m_eVisibilityStatus = eStatus;
    }
    void Clear()
    {
        pObject.Reset();
        m_eVisibilityStatus = Unseen;
        m_bRecognized = false;
        m_fRecognizeProc = 0.0f;
    }
};

// One row of the detection table: distances, speeds and a probability per
// second for the four corners of the distance and speed ranges.
struct SDetectParams {
    float m_fMinDetectDistance = 5000.0f;
    float m_fMaxDetectDistance = 5000.0f;
    float m_fMinDetectVelocity = 0.0f;
    float m_fMaxDetectVelocity = 0.0f;
    float m_fPDetectRminVmin = 1.0f;
    float m_fPDetectRminVmax = 1.0f;
    float m_fPDetectRmaxVmin = 0.0f;
    float m_fPDetectRmaxVmax = 0.0f;
};

// One row of the recognition table.
struct SRecognizeParams {
    float m_fRecognizingDistance = 500.0f;
    float m_fRecognizingTime = 2.0f;
};

// Object kinds the filter treats apart.
inline constexpr int32_t kObjectKinds = 26;
inline constexpr int32_t kKindAirPlane = 11;
inline constexpr int32_t kKindTorpedo = 24;
inline constexpr int32_t kKindIslandBase = 25;

} // namespace NAI
