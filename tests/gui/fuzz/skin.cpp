// Reads arbitrary bytes as the GUI skin file and looks names up in what
// came of it: import cycles, doubling imports, deep nesting, huge uv
// rectangles and broken records must give a skin with its defaults and
// never a fault or a hang.
#include "FuzzUserFolder.h"

#include "core/Logger.h"
#include "gui/Skin.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzUserFolder s_folder("gui_skin");
    static const bool s_bQuiet = [] {
        Logger::Instance().SetThreshold(Logger::Critical);
        return true;
    }();
    (void)s_bQuiet;
    const std::string path = (s_folder.Path() / "skin.xml").string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    Gui::Skin skin;
    skin.load(path.c_str());
    for (const char* name : {"none", "A.a", "Root.A.B.Up.a", "Root.C.X", "", "a.b.c.d"}) {
        const Gui::Sprite& sprite = skin.getSprite(name);
        (void)sprite.naturalWidth();
        (void)skin.getParagraphStyle(name).scale;
        (void)skin.hasFamily(name);
    }
    return 0;
}
