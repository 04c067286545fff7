// Reads arbitrary bytes as the favourites file of a profile folder, adds a
// favourite made of the input's tail, writes the list and reads it back:
// the list read again has the records written, an added text is held trimmed,
// and nothing faults.
#include "FuzzUserFolder.h"

#include "core/Logger.h"
#include "menu/Favorites.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

void Check(bool bHolds)
{
    if (!bHolds)
        std::abort();
}

bool Blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzUserFolder s_folder("menu_net_favorites");
    static const bool s_bQuiet = [] {
        Logger::Instance().SetThreshold(Logger::Critical);
        return true;
    }();
    (void)s_bQuiet;
    const StringA sFolder = (s_folder.Path().string() + "/").c_str();
    // Up to the first byte 1 the file, after it the text typed.
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t nSplit = input.find('\1');
    {
        std::ofstream out(s_folder.Path() / Gui::Favorites::kFileName, std::ios::binary | std::ios::trunc);
        out << input.substr(0, nSplit);
    }
    Gui::Favorites favorites;
    favorites.load(sFolder);
    const std::string typed = nSplit == std::string::npos ? std::string() : input.substr(nSplit + 1);
    const uint32_t nBefore = favorites.favorite.GetSize();
    if (const Gui::Favorites::FavRec* pAdded = favorites.add(StringA(typed.c_str()))) {
        const StringA& sAddr = pAdded->addr;
        Check(!sAddr.IsEmpty() && !Blank(sAddr[0]) && !Blank(sAddr[sAddr.GetLength() - 1]));
        Check(favorites.favorite.GetSize() == nBefore + 1);
        Check(favorites.add(sAddr) == nullptr);
    }
    if (!favorites.save(sFolder))
        return 0;
    Gui::Favorites read;
    read.load(sFolder);
    // Text an XML file cannot hold (control bytes) may read back changed;
    // the number of records may not.
    Check(read.favorite.GetSize() == favorites.favorite.GetSize());
    return 0;
}
