/*
 * Loads one map look from its record, works out which form it is from the name, and gives helpers
 * that turn its colours into drawing values.
 */
#include "screens/Representation.h"

#include "edax/RecordField.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace Gui {

Representation::~Representation() = default;

void Representation::Transfer(EdaxArchive& ar)
{
    EdaxStruct::Transfer(ar);
    RecordField(ar, name, "name");
    RecordField(ar, gridColor, "gridColor", EDAX_F_KEEP);
    RecordField(ar, navalAreaSizeCoeff, "navalAreaSizeCoeff", EDAX_F_KEEP);
    RecordField(ar, navalAreaColor, "navalAreaColor", EDAX_F_KEEP);
}

void Representation::LoadXml(XmlDocument& doc)
{
    EdaxStruct::LoadXml(doc);
    // The kind is not among the transferred fields, so it can be set only once the name is loaded.
    kind = kindOfName(name);
}

int32_t Representation::kindOfName(const StringA& sName)
{
    const std::string_view view = sName.View();
    constexpr std::string_view kMapName = "MAP";
    // The sizes are compared first, so "map" matches while "MAPS" and "" do not.
    const bool isMap = view.size() == kMapName.size() &&
                       std::equal(view.begin(), view.end(), kMapName.begin(), [](char a, char b) {
                           // The cast matters: toupper is undefined for negative char values.
                           return std::toupper(static_cast<unsigned char>(a)) == b;
                       });
    return isMap ? kMap : kRadar;
}

uint32_t Representation::toArgb(const float4& c)
{
    const auto byte = [](float v) {
        // NaN limits to 0 like a negative value.
        const float limited = v > 0.0f ? std::min(v, 1.0f) : 0.0f;
        // Truncates: the default naval colour {0, 0.4, 0, 0.7} gives 0xB2006600.
        return uint32_t(limited * 255.0f);
    };
    return byte(c.w) << 24 | byte(c.x) << 16 | byte(c.y) << 8 | byte(c.z);
}

bool Representation::showsGrid(const float4& gridColor) noexcept
{
    return gridColor.x != 0.0f || gridColor.y != 0.0f || gridColor.z != 0.0f || gridColor.w != 0.0f;
}

} // namespace Gui
