#pragma once
#include "ai/FilterObject.h"
#include "core/Saveable.h"
#include "naval/NavalServices.h"
#include "world/WorldObjectRegistry.h"

#include <array>
#include <cstdint>
#include <vector>

class CAbstractInteractiveObject;

namespace NAI {

class IFilterNotices;

// The senses of an object that fights on its own (a vessel's AI, an
// aircraft, a shore base): every two seconds it gathers the objects around
// its owner into four candidate lists, and every second it decides what the
// owner has detected and what it sees. What it sees it reports to the object
// model as the owner's aggression, which is how a side comes to know an
// enemy. Split by concern: this file pair holds the data, the settings, the
// lists and the per-frame step; CFilterQueries.cpp the questions others ask;
// CFilterSight.cpp detection, sight and the three passes; CFilterSave.cpp the
// saved state. Runs in its owner's update; takes no lock.
class CFilter : public SaveLoadSystem::Saveable, public INavalTargetFilter {
public:
    static constexpr uint32_t kMaxNavals = 50;
    static constexpr uint32_t kMaxAirPlanes = 50;
    static constexpr uint32_t kMaxTorpedoes = 50;
    static constexpr uint32_t kMaxBases = 20;
    static constexpr uint32_t kMaxIncludes = 20;
    // The longest step the timers take at once.
    static constexpr float kMaxStep = 0.2f;
    // Without radar nothing farther is detected.
    static constexpr float kRadarlessRange = 1200.0f;
    // Aircraft lower than this must be in a clear line of sight.
    static constexpr float kLowFlight = 50.0f;
    // The searches of the side's common knowledge look at this many objects.
    static constexpr uint32_t kKnownObjectsLimit = 200;

    // A torpedo that entered the torpedo list, with a word the naval AI
    // marks; 0 whenever the torpedo is listed again.
    struct TorpedoNotice {
        ObjectPtr pTorpedo;
        uint32_t dwWord = 0;
    };
    enum ListKind { kNavals, kAirPlanes, kTorpedoes, kBases, kListCount };

    explicit CFilter(CAbstractInteractiveObject* pOwner);
    ~CFilter() override;
    CFilter(const CFilter&) = delete;
    CFilter& operator=(const CFilter&) = delete;

    // Who hears the owner's notices; null hears nothing.
    void SetNotices(IFilterNotices* pNotices) noexcept { m_pNotices = pNotices; }
    CAbstractInteractiveObject* GetOwner() const noexcept { return m_pOwner; }

    // ---- the per-frame step and the lists ----
    void Update(float fStep);
    void RebuildList(ListKind eKind);
    // Sorts an object into its kind's list; false when it has no list or
    // the list is full.
    bool AddObject(CAbstractInteractiveObject* pObject, VisibilityStatus eStatus);
    uint32_t GetCount(ListKind eKind) const noexcept { return m_dwCounts[eKind]; }
    const SFilterObject& GetRecord(ListKind eKind, uint32_t dwIndex) const { return ListOf(eKind)[dwIndex]; }
    const SFilterObject& GetInclude(uint32_t dwIndex) const { return m_dVisibilityIncludes[dwIndex]; }
    std::vector<TorpedoNotice>& TorpedoNotices() noexcept { return m_dTorpedoNotices; }
    float GetFastTimer() const noexcept { return m_fFastTimer; }
    float GetSlowTimer() const noexcept { return m_fSlowTimer; }
    bool IsEnemyInSight() const noexcept { return m_bEnemyInSight; }

    // ---- settings ----
    // Kind 0 sets every kind but the torpedo's; the look distance follows.
    void SetLookingParams(int32_t nKind, const SDetectParams& params);
    const SDetectParams& GetDetectParams(int32_t nKind) const;
    void SetNightLookDistance(float fDistance);
    float GetNightLookDistance(int32_t nKind) const;
    void SetRecognizeParams(const SRecognizeParams& params);
    const SRecognizeParams& GetRecognizeParams(int32_t nKind) const;
    void SetSearchLightNeedDetectionTime(float fSeconds);
    float GetRecognizeProc() const noexcept { return m_fRecognizeProc; }
    float GetMaxLookDistance() const noexcept { return m_fMaxLookDistance; }
    // The look distance, cut without radar.
    float GetLookDistance() const;
    float GetMinDetectDistance(int32_t nKind) const;
    void SetNonVisibleNaval(CAbstractInteractiveObject* pObject);
    void UnsetNonVisibleNaval(CAbstractInteractiveObject* pObject);
    bool IsExcluded(const CAbstractInteractiveObject* pObject) const;

    // ---- questions (CFilterQueries.cpp) ----
    bool IsVisible(const CAbstractInteractiveObject* pObject) const;
    bool IsObjectVisible(const CAbstractInteractiveObject* pObject, bool bStrict) const;
    bool IsInVisibilityIncludes(const CAbstractInteractiveObject* pObject) const;
    bool IsRecognizedObject(const CAbstractInteractiveObject* pObject) const;
    bool IsAnyNavalVisibleOfSide(int32_t nSide) const;
    bool IsTypeEnemyObjectVisible(int32_t nKind) const override;
    // Relation filter: 0 own side, 1 enemies, 2 neutrals, 3 all.
    bool MatchesRelation(const CAbstractInteractiveObject* pObject, int32_t nRelation) const;
    uint32_t GetVisibleObjects(const char* pTypeId, int32_t nRelation, CAbstractInteractiveObject** ppOut,
                               uint32_t dwCapacity);
    CAbstractInteractiveObject* GetNearestObject(int32_t nRelation, int32_t nKind);
    uint32_t GetAIObjectCount(int32_t nRelation);
    void RestoreAggressors();
    void RemoveOwnerFromAggressors();

    // ---- detection and sight (CFilterSight.cpp) ----
    bool IsDetected(const CAbstractInteractiveObject* pObject) const;
    bool CanSee(const CAbstractInteractiveObject* pObject) const;
    bool IsInPlayerView(const CAbstractInteractiveObject* pObject) const;
    float GetDetectRange(int32_t nKind) const;
    bool IsOutOfRange(const CAbstractInteractiveObject* pObject) const;
    void UpdateVisibility();
    void ResetRecognition();
    void UpdateSightLoss();
    void IncludeVisibility(CAbstractInteractiveObject* pObject);
    // The row an object is judged by.
    static int32_t KindOf(const CAbstractInteractiveObject& object);

    // ---- saved state (CFilterSave.cpp) ----
    bool TransferState(SaveLoadSystem::State* pState) override;
    bool PrepareSave();
    bool ResolveAfterLoad();

    // ---- the vessel's detection settings (INavalTargetFilter) ----
    void SetRecognizingParams(int32_t nKind, float fDistance, float fTime) override;
    void SetLookingParams(int32_t nKind, const LookingParams& params) override;
    LookingParams GetLookingParams(int32_t nKind) const override;
    float GetDetectionDistance() const override { return m_fMaxLookDistance; }
    void SetNightLookDistance(int32_t nKind, float fDistance) override;
    void SetNonVisibleNaval(uint32_t dwObjectId) override;
    void UnsetNonVisibleNaval(uint32_t dwObjectId) override;
    bool IsObjectVisible(const CAbstractInteractiveObject& other) const override;
    bool IsVisibleToMySide(const CAbstractInteractiveObject& other) const override;
    bool HasHostileTarget() const override { return m_bEnemyInSight; }
    float GetRecognizingProc() const override { return m_fRecognizeProc; }

private:
    SFilterObject* ListOf(ListKind eKind) noexcept;
    const SFilterObject* ListOf(ListKind eKind) const noexcept;
    static uint32_t CapacityOf(ListKind eKind) noexcept;
    void NoteTorpedo(CAbstractInteractiveObject* pTorpedo);
    bool IsInRecognizingReach(const CAbstractInteractiveObject& object) const;
    void Recognize(SFilterObject& record);
    void RecomputeLookDistance();
    bool IsNavalOwner() const;
    bool IsAirPlaneOwner() const;
    void Report(CAbstractInteractiveObject& object, bool bLooking) const;
    void Unreport(CAbstractInteractiveObject& object) const;
    void Alarm(CAbstractInteractiveObject& object) const;
    void VisibilityOfTracked(ListKind eKind);
    void OnEnemySeen(ListKind eKind, CAbstractInteractiveObject& object, bool bWasDetected);
    void VisibilityOfAirPlanes();
    void VisibilityOfBases();
    void LossOfTracked(ListKind eKind);
    void LossOfAirPlanes();
    void LossOfBases();
    void CheckAllClear();
    uint32_t CountVisibleEnemies(ListKind eKind) const;

    CAbstractInteractiveObject* m_pOwner;
    IFilterNotices* m_pNotices = nullptr;
    float m_fFastPeriod = 1.0f;
    float m_fSlowPeriod = 2.0f;
    float m_fFastTimer = 1.0f;
    float m_fSlowTimer = 2.0f;
    float m_fMaxLookDistance = 5000.0f;
    uint32_t m_dwCounts[kListCount] = {};
    std::array<SFilterObject, kMaxNavals> m_dNavals;
    std::array<SFilterObject, kMaxAirPlanes> m_dAirPlanes;
    std::array<SFilterObject, kMaxTorpedoes> m_dTorpedoes;
    std::array<SFilterObject, kMaxBases> m_dBases;
    std::array<SFilterObject, kMaxIncludes> m_dVisibilityIncludes;
    std::vector<ObjectPtr> m_dVisibilityExcludes;
    std::vector<uint32_t> m_dVisibilityExcludesID;
    std::array<SDetectParams, kObjectKinds> m_dDetectParamsTable;
    std::array<SRecognizeParams, kObjectKinds> m_dRecognizeParamsTable;
    std::array<float, kObjectKinds> m_fNightLookDistance;
    std::vector<ObjectPtr> m_dRecognizedObjects;
    std::vector<uint32_t> m_dRecognizedObjectsID;
    bool m_bEnemyInSight = false;
    float m_fSearchLightNeedDetectionTime = 3.0f;
    float m_fRecognizeProc = 0.0f;
    std::vector<TorpedoNotice> m_dTorpedoNotices;
    // Scratch of the rebuilds and searches, kept to allocate nothing in
    // steady state.
    WorldObjectRegistry::ObjectArray m_found;
    struct KeptStatus {
        const CAbstractInteractiveObject* pObject;
        VisibilityStatus eStatus;
        float fRecognizeProc;
    };
    std::array<KeptStatus, kMaxNavals> m_kept{};
};

} // namespace NAI
