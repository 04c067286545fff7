#pragma once
#include "core/StringA.h"
#include "core/Vector.h"
#include "edax/EdaxStruct.h"

#include <cstdint>

namespace Gui {

// One look of the tactical map: the full map (kind 0) or the small radar
// (kind 1). Its name prefixes every sprite name of that form; the colours
// tint the grid and the naval areas.
class Representation : public EdaxStruct {
public:
    static constexpr int32_t kMap = 0;
    static constexpr int32_t kRadar = 1;

    Representation() = default;
    // A record the file did not supply takes its kind from its place.
    explicit Representation(int32_t nKind) : kind(nKind) {}
    Representation(const Representation&) = default;
    Representation& operator=(const Representation&) = default;
    ~Representation() override;

    void Transfer(EdaxArchive& ar) override;
    // Reads the fields, then derives the kind from the name.
    void LoadXml(XmlDocument& doc) override;

    // "MAP" in any letter case is the map form; any other name, the empty
    // one included, the radar form.
    static int32_t kindOfName(const StringA& sName);
    // Each component limited to [0, 1] and scaled to a byte; alpha on top.
    static uint32_t toArgb(const float4& color);
    // A grid colour of all zeros hides the grid.
    static bool showsGrid(const float4& gridColor) noexcept;

    StringA name;
    float4 gridColor{0.7f, 0.7f, 0.7f, 0.0f};
    // Kept with the record; nothing drawn depends on it.
    float2 navalAreaSizeCoeff{1.0f, 1.0f};
    float4 navalAreaColor{0.0f, 0.4f, 0.0f, 0.7f};
    int32_t kind = kRadar;
};

} // namespace Gui
