// Reads arbitrary bytes as the tactical map's representations file (none,
// one or many records, the radar first, broken or non-finite colours) and
// as values for the map's view setters (zero, negative, NaN, infinite):
// the map must keep both forms selectable, every tint a byte and every
// transform finite.
#include "FuzzUserFolder.h"

#include "core/Logger.h"
#include "core/XmlDocument.h"
#include "gui/Image.h"
#include "screens/Map.h"
#include "screens/MapSpace.h"
#include "screens/World.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

constexpr size_t kValueBytes = 6 * sizeof(float);

void Check(Gui::Map& map)
{
    if (!Gui::IsFinite(map.combinedTransform()) || !Gui::IsFinite(map.getWorld().fullTransform()) ||
        !Gui::IsFinite(map.radarTransform()))
        std::abort();
    if (!(map.getScale() >= Gui::Map::kMinScale && map.getScale() <= Gui::Map::kMaxScale))
        std::abort();
    const float2 p = map.getWorld().screenToWorld({37.0f, 61.0f});
    if (p.x != p.x || p.y != p.y)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzUserFolder s_folder("map_representations");
    static const bool s_bQuiet = [] {
        Logger::Instance().SetThreshold(Logger::Critical);
        return true;
    }();
    (void)s_bQuiet;
    float values[6] = {0.0f, -1.0f, 0.0f, 0.0f, 1.0f, 0.0f};
    if (size >= kValueBytes) {
        std::memcpy(values, data, kValueBytes);
        data += kValueBytes;
        size -= kValueBytes;
    }
    const std::string path = (s_folder.Path() / "MapRepresentations.xml").string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    const RefPtr<Gui::Map> map = Gui::Map::create();
    XmlDocument doc(path.c_str(), false);
    if (doc.IsOpen())
        map->readRepresentations(doc);
    map->setRect({0.0f, 0.0f, 100.0f, 100.0f});
    for (int32_t kind : {1, 0, 1, 0}) {
        map->setRepresentation(kind);
        (void)Gui::Representation::toArgb(map->representation(kind).navalAreaColor);
        Check(*map);
    }
    map->setScale(values[0]);
    map->setRotate(values[1]);
    map->setCenter({values[2], values[3]});
    map->pan({values[3], values[2]});
    map->rotate(values[4]);
    map->zoom(values[5]);
    map->update({values[0], values[1]}, {values[2], values[3]}, {values[4], values[5]});
    map->refresh();
    Check(*map);
    map->setRepresentation(1);
    map->update({values[2], values[3]}, {values[0], values[1]}, {values[4], values[5]});
    map->zoom(values[4]);
    Check(*map);
    return 0;
}
