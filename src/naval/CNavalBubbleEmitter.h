#pragma once
#include "core/Array.h"
#include "core/StringA.h"
#include "naval/CNavalInteractiveComponent.h"
#include "world/ObjectPtr.h"

#include <cstdint>
#include <vector>

class CParticleEmitter;

// A row of particle emitters on the numbered locators of a hull part's mesh,
// switched on and off together: the trail of bubbles a submerged boat
// leaves. The locator names come from a number pattern ("bubble_%02d"),
// numbered from first - 1 up to last - 1.
class CNavalBubbleEmitter : public CNavalInteractiveComponent {
public:
    static const char TYPEID[];

    explicit CNavalBubbleEmitter(CNavalObject* pOwner);
    ~CNavalBubbleEmitter() override;

    // The vessel factory's "bubble_emitter".
    static void RegisterKind();

    TypeId GetTypeId() const override { return TYPEID; }
    void Transfer(EdaxArchive& ar) override;
    void LoadXml(XmlDocument& doc) override;

    // Every emitter restarts now; stopped ones fall silent with their sounds.
    void Start();
    void Stop();

    bool IsStopped() const noexcept { return m_bStopped; }
    uint32_t GetEmitterCount() const noexcept { return static_cast<uint32_t>(m_emitters.size()); }
    // Null once the emitter has gone with its hull part.
    CParticleEmitter* GetEmitter(uint32_t dwIndex) const;
    // The locator names the pattern gives for the range; none when the
    // pattern is refused or the range is empty; at most kMaxEmitters.
    static constexpr uint32_t kMaxEmitters = 256;
    static ARRAY<StringA> LocatorNames(const StringA& sPattern, uint32_t dwFirst, uint32_t dwLast);

private:
    void ReleaseEmitters();

    StringA m_sEmitter;
    StringA m_sLocatorSequence;
    uint32_t m_dwFirstLocator = 1;
    uint32_t m_dwLastLocator = 0;
    bool m_bStopped = true;
    // Hung in the hull part's tree, which may end them first.
    std::vector<ObjectPtr> m_emitters;
};
