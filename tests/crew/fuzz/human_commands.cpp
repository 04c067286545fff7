// Arbitrary lines as a person's text commands in every control mode, on a
// small deck with a hatch and a diving point: each line of the input is run,
// pushed and forced, and the person's controller runs a few frames after
// each. ASan and UBSan catch what goes wrong.
#include "config/FrameValues.h"
#include "core/FileSystem.h"
#include "core/Logger.h"
#include "crew/CGroundController.h"
#include "crew/CHumanObject.h"
#include "crew/CPathMap.h"
#include "crew/HUMAN_MOVER.h"
#include "crew/IHumanCrew.h"
#include "scene/XWaypoint.h"

#include "FuzzUserFolder.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

// Stands in for a ship's crew with the least a person can ask of it: no body meshes and no vessel,
// no reaction to people being adopted or set free, sound lists with nothing in them, and one real
// path map. Commands that need a route or a hatch therefore have something to work on, while those
// that need a body or a ship meet null.
class DeckCrew : public IHumanCrew {
public:
    DeckCrew()
    {
        PathMeshNodes mesh;
        ARRAY<XWaypoint> waypoints;
        // The links form one closed ring, n0 to n1 to HATCH_1 to DIVE_1 and back to n0, so each
        // node can be reached from each other one by following links. DIVE_1 lies 3 to the side of
        // the hatch in z.
        const struct {
            const char* pszName;
            const char* pszKind;
            float3 vcAt;
            const char* pszLink;
        } nodes[] = {{"n0", "", {0, 0, 0}, "n1"},
                     {"n1", "", {3, 0, 0}, "HATCH_1"},
                     {"HATCH_1", "HATCH", {6, 0, 0}, "DIVE_1"},
                     {"DIVE_1", "DIVE", {6, 0, 3}, "n0"}};
        for (const auto& n : nodes) {
            // Name, transform and waypoint are added together in each pass, which keeps the three
            // lists at the same length and in the same order.
            mesh.names.Add(StringA(n.pszName));
            float4x3 mx = float4x3::Identity();
            mx.SetTranslation(n.vcAt);
            mesh.transforms.Add(mx);
            XWaypoint& w = *waypoints.AddNew();
            w.m_sName = n.pszName;
            w.m_sType = n.pszKind;
            w.m_aLinks.Add(StringA(n.pszLink));
        }
        m_pMap = std::make_unique<CPathMap>(&waypoints, mesh);
    }
    CSceneObject* GetSharedHumanMesh(int) const override { return nullptr; }
    CNavalObject* GetCrewVessel() const override { return nullptr; }
    void AdoptHuman(CHumanObject&) override {}
    void AddFreeHuman(CHumanObject&) override {}
    void AddDetachedHuman(CHumanObject&) override {}
    const LIST<StringA>& GetDeathSounds() const override { return m_sounds; }
    const LIST<StringA>& GetSplashSounds() const override { return m_sounds; }
    CPathMap* GetCrewPathMap() const override { return m_pMap.get(); }
    // Stays empty; it is a member because the two sound getters return a reference that must
    // outlive the call.
    LIST<StringA> m_sounds;
    std::unique_ptr<CPathMap> m_pMap;
};

// A program folder of its own holding the walker's type.
const std::filesystem::path& TypePath()
{
    // Must come before s_type, whose initialiser takes its path from here; statics are destroyed
    // in reverse order, so the folder also outlives the path.
    static const FuzzUserFolder s_folder("human_commands");
    static const std::filesystem::path s_type = [] {
        const std::filesystem::path& dir = s_folder.Path();
        ProgramFolder = (dir.string() + "/prog/").c_str();
        ResetFixedFolders();
        CFileSystem::DestroyInstance();
        const std::filesystem::path humans = dir / "prog" / "gamedata" / "HUMANS";
        std::filesystem::create_directories(humans);
        // Both streams are temporaries, closed at the end of their statement, so the files are
        // complete before the path is returned. The walker's record names "Ground", which is the
        // stem of the second file.
        std::ofstream(humans / "walker.xml") << "<root><ground_controller>Ground</ground_controller></root>";
        std::ofstream(humans / "Ground.xml") << "<root><jump_out><ani>jump</ani><duration val=\"0.2\"/></jump_out>"
                                                "<walk_speed val=\"5\"/></root>";
        // The path goes out without its extension, though the file on disk is walker.xml.
        return humans / "walker";
    }();
    return s_type;
}

// Moves the clock by 0.1 a frame and runs the controller, then the mover, then any waiting
// commands. Three frames advance game time by 0.3 and ten by 1.0.
void Frames(CHumanObject& man, int n)
{
    for (int i = 0; i < n; ++i) {
        CurrentFrame().fPrevGameTime = CurrentFrame().fGameTime;
        CurrentFrame().fGameTime += 0.1f;
        // Asked for again in each frame, since a command served in the frame before may have
        // changed or removed the controller.
        if (CHumanAIController* p = man.GetActiveController())
            p->Update();
        float4x3 mxLocal, mxWorld;
        if (man.GetMover())
            man.GetMover()->UpdateMover(float4x3::Identity(), mxLocal, mxWorld);
        if (man.CanServeCommands())
            man.ServeCommands();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_bQuiet = [] {
        Logger::Instance().SetThreshold(5);
        CurrentFrame().fGameTime = 1.0f;
        CurrentFrame().vcOrigin = float3{};
        CHumanObject::SetControllerMaker(CHumanObject::kGroundController, &CGroundController::Make);
        return true;
    }();
    (void)s_bQuiet;
    const std::string sType = TypePath().string();
    DeckCrew crew;
    // Values 0 to 3 go to SetControlMode as they are. 4 is not passed on: it marks one more round
    // in kGround with the person hidden.
    for (int32_t nMode = 0; nMode <= 4; ++nMode) {
        auto* pMan = new CHumanObject(sType.c_str(), &crew);
        pMan->SetHidden(nMode == 4);
        pMan->SetControlMode(nMode == 4 ? CHumanObject::kGround : nMode);
        // A fresh stream for each mode, because reading to the end leaves the old one exhausted.
        std::istringstream lines(std::string(reinterpret_cast<const char*>(data), size));
        for (std::string sLine; std::getline(lines, sLine);) {
            const StringA line(sLine.c_str());
            pMan->ExecuteHumanCommand(line);
            pMan->PushCommand(line);
            pMan->ForceCommand(line, 1);
            pMan->SetProperty(line);
            Frames(*pMan, 3);
        }
        // Gives commands still pending after the last line time to run. With empty input these ten
        // frames are all that happens to the person.
        Frames(*pMan, 10);
        // Gives up the reference from new while the crew, declared outside the loop, is still
        // alive.
        pMan->Release();
    }
    return 0;
}
