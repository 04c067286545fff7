// Arbitrary text as a human type file and as its body-part file: the records
// are read, written back and read again, and a person is built from them for
// a crew without bodies; ASan and UBSan catch what goes wrong.
#include "core/FileSystem.h"
#include "core/Logger.h"
#include "crew/CHumanObject.h"
#include "crew/HumanMeshRecords.h"
#include "crew/HumanTypeRecords.h"
#include "crew/IHumanCrew.h"

#include "FuzzUserFolder.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

class BodilessCrew : public IHumanCrew {
public:
    CSceneObject* GetSharedHumanMesh(int) const override { return nullptr; }
    CNavalObject* GetCrewVessel() const override { return nullptr; }
    void AdoptHuman(CHumanObject&) override {}
    void AddFreeHuman(CHumanObject&) override {}
    void AddDetachedHuman(CHumanObject&) override {}
    const LIST<StringA>& GetDeathSounds() const override { return m_sounds; }
    const LIST<StringA>& GetSplashSounds() const override { return m_sounds; }
    CPathMap* GetCrewPathMap() const override { return nullptr; }
    LIST<StringA> m_sounds;
};

// The humans folder of a program folder of its own.
const std::filesystem::path& HumansFolder()
{
    static const FuzzUserFolder s_folder("human_type");
    static const std::filesystem::path s_humans = [] {
        const std::filesystem::path& dir = s_folder.Path();
        ProgramFolder = (dir.string() + "/prog/").c_str();
        ResetFixedFolders();
        CFileSystem::DestroyInstance();
        const std::filesystem::path humans = dir / "prog" / "gamedata" / "HUMANS";
        std::filesystem::create_directories(humans);
        return humans;
    }();
    return s_humans;
}

void WriteWhole(const std::filesystem::path& path, const uint8_t* data, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

template <class Record>
void RoundTrip(const std::string& text)
{
    Record first;
    first.LoadFromString(text.c_str());
    const StringA sSaved = first.SaveToString();
    Record second;
    second.LoadFromString(sSaved.c_str());
    (void)second.SaveToString();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_bQuiet = [] {
        Logger::Instance().SetThreshold(5);
        return true;
    }();
    (void)s_bQuiet;
    const std::filesystem::path& humans = HumansFolder();
    const std::string text(reinterpret_cast<const char*>(data), size);
    RoundTrip<HUMAN_TYPE>(text);
    RoundTrip<HUMAN_PART>(text);
    // The same text is the type and the body-part file it may name.
    WriteWhole(humans / "fuzzed.xml", data, size);
    for (const char* pszName : {"HumanParts.xml", "GroundController.xml"})
        WriteWhole(humans / pszName, data, size);
    BodilessCrew crew;
    auto* pHuman = new CHumanObject((humans / "fuzzed").string().c_str(), &crew);
    (void)pHuman->Stuff().FindIndexByName("cap");
    pHuman->Release();
    return 0;
}
