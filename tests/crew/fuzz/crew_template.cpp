// Arbitrary text as a crew template and as the crew element of a carrier:
// the template is read, written back and read again, a crew is made from it
// and put through its paces (call-ups, the reserve, the distribution, the
// states and the update); ASan and UBSan catch what goes wrong.
#include "core/FileSystem.h"
#include "core/Logger.h"
#include "core/XmlDocument.h"
#include "crew/CCrewManager.h"
#include "crew/CrewTemplateRecords.h"

#include "FuzzUserFolder.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

const std::filesystem::path& HumansFolder()
{
    static const FuzzUserFolder s_folder("crew_template");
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

void Exercise(CCrewManager& crew)
{
    for (int i = 0; i < 3; ++i) {
        (void)crew.GetFreeMember(i % 2 == 0, true);
        (void)crew.FindFreeMemberNear(i % 2 != 0, float3{1.0f, 0.0f, 2.0f});
    }
    crew.SetReservePercent(50.0f);
    crew.DistributeDuties();
    crew.Alarm();
    crew.DistributeDuties();
    crew.Evacuate();
    crew.SetHidden(true);
    crew.SetHidden(false);
    crew.SetCrewShown(false);
    crew.Update(float4x3::Identity());
    crew.SetCrewShown(true);
    crew.Update(float4x3::Identity());
    (void)crew.GetRemainMembers();
    (void)crew.GetTotalMembers();
    (void)crew.GetRandomVisibleHuman();
    (void)crew.GetPresentRatio();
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
    {
        CREW_MANAGER first;
        first.LoadFromString(text.c_str());
        const StringA sSaved = first.SaveToString();
        CREW_MANAGER second;
        second.LoadFromString(sSaved.c_str());
    }
    // The text is the template, a type its people may name and, read as a
    // crew element, the element itself.
    WriteWhole(humans / "fuzzed.xml", data, size);
    WriteWhole(humans / "officer.xml", data, size);
    {
        auto* pCrew = new CCrewManager(StringA("fuzzed"));
        Exercise(*pCrew);
        pCrew->Release();
    }
    {
        auto* pCrew = new CCrewManager();
        XmlDocument doc;
        doc.ParseText(("<root><template>" + (humans / "fuzzed").string() + "</template></root>").c_str());
        pCrew->LoadXml(doc);
        Exercise(*pCrew);
        pCrew->Release();
    }
    {
        auto* pCrew = new CCrewManager();
        XmlDocument doc;
        doc.ParseText(text.c_str());
        pCrew->LoadXml(doc);
        Exercise(*pCrew);
        pCrew->Release();
    }
    if (CCrewManager* pGlobal = CCrewManager::GetGlobalCrewIfAny())
        pGlobal->Release();
    CCrewManager::ReleaseSharedMeshes();
    return 0;
}
