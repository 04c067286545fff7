#pragma once
#include "core/StringA.h"
#include "core/Vector.h"
#include "gui/Image.h"
#include "screens/Object.h"

#include <cstdint>
#include <vector>

namespace Gui {

class World;

// A unit's route on the tactical map: its points in map space and the
// segments between them already in device space, which the map world draws
// as lines. The route scales with the map (no icon scale).
class Path : public Object {
public:
    // One point of the route; it never enters a container, so it is neither
    // drawn nor hit.
    class PathPoint : public Image {
    public:
        static RefPtr<PathPoint> create(Path* pPath);
        Path* path() const noexcept { return m_pPath; }
        float2 point() const noexcept { return m_point; }
        void setPoint(float2 point) noexcept { m_point = point; }

    protected:
        explicit PathPoint(Path* pPath) : m_pPath(pPath) {}

    private:
        Path* m_pPath = nullptr;
        float2 m_point{0.0f, 0.0f};
    };

    static constexpr uint32_t kBaseColor = 0xFF0000CC;
    static constexpr uint32_t kSelectedColor = 0xFF0000FF;

    static RefPtr<Path> create(const std::vector<float2>& points, const float3x2& local, const StringA& spriteName,
                               World* pWorld, const float2x2& iconScale);
    ~Path() override;

    void init() override;
    void render(Renderer& renderer) override;
    void updateTransform(const float3x2& world, const float2x2& iconScale) override;
    // The device-space segments from the points, after every change of view.
    void relayout();

    uint32_t getPointCount() const noexcept { return uint32_t(m_points.size()); }
    // Appends the points' map positions in route order; nothing for null.
    void appendPoints(std::vector<float2>* pOut) const;
    // One point moved (a dragged waypoint); nothing past the count.
    void movePoint(uint32_t index, float2 point);
    uint32_t color();
    const std::vector<float4>& segments() const noexcept { return m_segments; }
    const float3x2& mapTransform() const noexcept { return m_map; }

protected:
    Path(const std::vector<float2>& points, const float3x2& local, const StringA& spriteName, World* pWorld,
         const float2x2& iconScale);

private:
    float3x2 m_map = float3x2::Identity();
    std::vector<float4> m_segments;
    std::vector<RefPtr<PathPoint>> m_points;
    World* m_pWorld = nullptr;
    StringA m_spriteName;
};

} // namespace Gui
