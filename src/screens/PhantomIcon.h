#pragma once
#include "screens/Icon.h"

namespace Gui {

// The ghost of a contact the player's side lost: the unit's sprite at its
// last known position and heading, drawn in a pale colour for two minutes
// of game time or until the unit dies or goes. It is not drawn in the radar
// form and does not react to the mouse.
class PhantomIcon : public Icon {
public:
    static constexpr float kLifetime = 120.0f;
    static constexpr float kExpiredStamp = -1e12f;

    static RefPtr<PhantomIcon> create(const Sprite& sprite, const float3x2& local, const float3x2& world,
                                      const float2x2& iconScale, World* pWorld, uint32_t color,
                                      CAbstractInteractiveObject* pObject);
    ~PhantomIcon() override;

    void render(Renderer& renderer) override;
    void onMouseEnter() override {}
    void onMouseLeave() override {}

    // The unit died or went: the ghost is dropped at the next draw.
    void expire() noexcept { m_fStamp = kExpiredStamp; }
    bool isExpired() const;
    float stamp() const noexcept { return m_fStamp; }
    float2 mapPosition() const noexcept { return m_position; }

protected:
    PhantomIcon(const Sprite& sprite, const float3x2& local, const float3x2& world, const float2x2& iconScale,
                World* pWorld, uint32_t color, CAbstractInteractiveObject* pObject);

private:
    float m_fStamp = 0.0f;
    float2 m_position;
    float2 m_direction;
};

} // namespace Gui
