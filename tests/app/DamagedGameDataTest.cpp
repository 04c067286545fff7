// The real program plays the torpedo run with one of its game-data files
// damaged: the game neither crashes nor hangs (the sanitizers abort on a
// fault), names the file, field or object in its log, and keeps a sane scene:
// each vessel it creates lies afloat where it was put, and one it cannot
// build is not created at all.
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

fs::path BuiltFolder() {
    const char* bin = std::getenv("KORVANE_BIN");
    return bin ? bin : ".";
}

// Links the entries of a built folder into a folder of our own, leaving out
// the files to be replaced; a folder on the way to one becomes a folder of
// links in turn, so that the built game data is never written.
void LinkTree(const fs::path& from, const fs::path& to, const std::vector<fs::path>& replaced) {
    fs::create_directories(to);
    for (const auto& entry : fs::directory_iterator(from)) {
        const fs::path name = entry.path().filename();
        std::vector<fs::path> below;
        bool bReplaced = false;
        for (const fs::path& path : replaced) {
            if (*path.begin() != name)
                continue;
            const fs::path rest = path.lexically_relative(name);
            if (rest == ".")
                bReplaced = true;
            else
                below.push_back(rest);
        }
        if (!below.empty())
            LinkTree(entry.path(), to / name, below);
        else if (!bReplaced)
            fs::create_symlink(entry.path(), to / name);
    }
}

// A program folder whose game data is the built one with one file in place
// of the shipped one, and a mission script that says where its vessels are.
class DamagedCopy {
public:
    DamagedCopy(const std::string& dataFile, const std::string& damaged) {
        const fs::path built = BuiltFolder();
        std::error_code error;
        fs::create_hard_link(built / "korvane", m_dir.path() / "korvane", error);
        if (error)
            fs::copy_file(built / "korvane", m_dir.path() / "korvane");
        std::string startIni = testsupport::readFile(built / "start.ini");
        // A busy machine holds a healthy mission's load up longer than a player's limits allow.
        startIni.insert(startIni.rfind("</root>"),
                        "\t<script_load_timeout val=\"600\"/>\n\t<script_call_timeout val=\"600\"/>\n");
        m_dir.write("start.ini", startIni);
        const fs::path script = "MISSIONS/training/torpedo_run.py";
        const fs::path gamedata = m_dir.path() / "gamedata";
        LinkTree(built / "gamedata", gamedata, {fs::path(dataFile), script});
        m_dir.write("gamedata/" + dataFile,
                    testsupport::readFile(fs::path(std::getenv("KORVANE_TEST_DATA")) / "damaged" / damaged));
        m_dir.write("gamedata/" + script.string(), testsupport::readFile(built / "gamedata" / script) + kProbe);
        m_home.write("Korvane/PROFILE_DEFAULT/startup_settings.xml",
                     "<?xml version=\"1.0\"?>\n<root>\n\t<useDefaults val=\"1\" />\n</root>\n");
    }
    ~DamagedCopy() {
        if (::testing::Test::HasFailure())
            std::printf("--- the program's log:\n%s---\n", Log().c_str());
    }

    // 12 s of game time: the shipped mission launches its torpedo at 10 s.
    int Run() const {
        const std::string command = "XDG_DATA_HOME='" + m_home.str() + "' '" + (m_dir.path() / "korvane").string() +
                                    "' -windowed -width:160 -height:120 -constantframetime:0.05 -quitafterframe:240"
                                    " -automission:training/torpedo_run" +
                                    (std::getenv("KORVANE_TEST_VERBOSE") ? "" : " >/dev/null 2>&1");
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Log() const {
        const fs::path log = m_home.path() / "Korvane" / "Korvane.log";
        return fs::exists(log) ? testsupport::readFile(log) : std::string();
    }

private:
    // The vessels' places at 0.5 s and 3 s, "none" for one not created.
    static constexpr const char* kProbe =
        "\n\n_probes = [0.5, 3.0]\n"
        "_shippedThink = think\n\n\n"
        "def think():\n"
        "    while _probes and now() >= _probes[0]:\n"
        "        t = _probes.pop(0)\n"
        "        for label, v in (('boat', boat), ('target', target)):\n"
        "            if v is None:\n"
        "                print('PROBE %.1f %s none' % (t, label), flush=True)\n"
        "            else:\n"
        "                p = v.getPosition()\n"
        "                print('PROBE %.1f %s %.1f %.1f %.1f' % (t, label, p.x, p.y, p.z), flush=True)\n"
        "    _shippedThink()\n";

    testsupport::TempDir m_dir;
    testsupport::TempDir m_home;
};

enum class Vessel { Placed, NotCreated };

struct DamagedFile {
    const char* name;
    const char* dataFile;                 // under the game data
    const char* damaged;                  // under the test data's "damaged"
    std::vector<std::string> said;        // each in the log
    Vessel boat;
    Vessel target;
    bool torpedoAway;                     // the boat still launches at 10 s
};

const std::vector<DamagedFile>& DamagedFiles() {
    static const std::vector<DamagedFile> files = {
        {"bump_mips_negative", "ENVIRONMENTS/Ocean.xml", "G01_Ocean.xml-bump_mips_negative.xml",
         {"Refused '-3' for 'bump_mips'", "ENVIRONMENTS/Ocean.xml"}, Vessel::Placed, Vessel::Placed, true},
        {"camera_distance_1e11", "NAVALS/Elco/def.xml", "G02_Elco_def.xml-camera_distance_1e11.xml",
         {"for 'camera_distance' in", "NAVALS/Elco/def.xml"}, Vessel::Placed, Vessel::Placed, true},
        {"torpedo_mass_1e11", "WEAPONS/_AMMO_TYPES/AmmoTypeManager.xml", "G03_AmmoTypeManager.xml-torpedo_mass_1e11.xml",
         {"for 'mass' in", "AmmoTypeManager.xml"}, Vessel::Placed, Vessel::Placed, true},
        {"boat_model_empty", "NAVALS/Elco/hull_phys.pvq", "G04_Elco_hull_phys.pvq-empty.pvq",
         {"Naval 'elco\\def.xml' is not created: its physics model gave no body"}, Vessel::NotCreated, Vessel::Placed,
         false},
        {"boat_model_truncated", "NAVALS/Elco/hull_phys.pvq", "G04_Elco_hull_phys.pvq-truncated.pvq",
         {"Naval 'elco\\def.xml' is not created: its physics model gave no body"}, Vessel::NotCreated, Vessel::Placed,
         false},
        {"target_model_without_shapes", "NAVALS/Transport/hull_phys.pvq", "G05_Transport_hull_phys.pvq-no_shapes.pvq",
         {"Naval 'transport\\def.xml' is not created: a body of its physics model has no shapes"}, Vessel::Placed,
         Vessel::NotCreated, true},
        {"hp_text", "NAVALS/Elco/def.xml", "G06_Elco_def.xml-hp_text.xml", {"Refused 'lots' for 'hp'", "NAVALS/Elco/def.xml"},
         Vessel::Placed, Vessel::Placed, false},
        {"water_color_nan", "ENVIRONMENTS/Ocean.xml", "G07_Ocean.xml-water_color_nan.xml",
         {"Refused 'nan' for 'water_color", "ENVIRONMENTS/Ocean.xml"}, Vessel::Placed, Vessel::Placed, true},
        {"ammunition_table_empty", "WEAPONS/_AMMO_TYPES/AmmoTypeManager.xml", "G14_AmmoTypeManager.xml-empty.xml",
         {"The ammunition table '", "could not be read: no ammunition type is known",
          "fires 'Elco_Torpedo', which the ammunition table lacks: a stand-in shell of"},
         Vessel::Placed, Vessel::Placed, false},
        {"hull_mesh_truncated", "NAVALS/Elco/hull.vq", "G15_Elco_hull.vq-truncated.vq",
         {"NAVALS/Elco/hull.vq", "component 'torpedo_tube_port' stands on hull part 0, which has no mesh"},
         Vessel::Placed, Vessel::Placed, false},
        {"hp_nan", "NAVALS/Elco/def.xml", "G16_Elco_def.xml-nan.xml", {"Refused 'nan' for '", "NAVALS/Elco/def.xml"},
         Vessel::Placed, Vessel::Placed, false},
        {"hp_negative", "NAVALS/Elco/def.xml", "G16_Elco_def.xml-negative.xml", {"for 'hp' in", "NAVALS/Elco/def.xml"},
         Vessel::Placed, Vessel::Placed, false},
        {"exhaust_nan", "PARTICLES/exhaust.xml", "G18_exhaust.xml-nan.xml", {"Refused 'nan' for '", "PARTICLES/exhaust.xml"},
         Vessel::Placed, Vessel::Placed, true},
        // The ensign's mesh with its position element's type damaged: its
        // vertices are read by what the type holds.
        {"flag_position_element_short", "SPRINGS/FLAGVQ/flag.vq", "G19_flag.vq-position_element_short.vq", {},
         Vessel::Placed, Vessel::Placed, true},
    };
    return files;
}

class DamagedGameDataTest : public ::testing::TestWithParam<size_t> {};

TEST_P(DamagedGameDataTest, IsNamedAndTheSceneStaysSane) {
    const DamagedFile& c = DamagedFiles()[GetParam()];
    DamagedCopy copy(c.dataFile, c.damaged);
    ASSERT_EQ(copy.Run(), 0);
    const std::string log = copy.Log();
    for (const std::string& text : c.said)
        EXPECT_NE(log.find(text), std::string::npos) << "missing \"" << text << "\"";
    if (c.torpedoAway)
        EXPECT_NE(log.find("torpedo_run: torpedo away at 10."), std::string::npos);
    const std::pair<const char*, Vessel> vessels[] = {{"boat", c.boat}, {"target", c.target}};
    for (const auto& [label, vessel] : vessels) {
        float place[2][3] = {};
        for (int i = 0; i < 2; ++i) {
            const std::string probe = std::string("PROBE ") + (i ? "3.0 " : "0.5 ") + label + " ";
            const size_t at = log.find(probe);
            ASSERT_NE(at, std::string::npos) << probe;
            if (vessel == Vessel::NotCreated) {
                EXPECT_EQ(log.compare(at + probe.size(), 4, "none"), 0) << probe << "not created";
                continue;
            }
            ASSERT_EQ(std::sscanf(log.c_str() + at + probe.size(), "%f %f %f", &place[i][0], &place[i][1], &place[i][2]),
                      3)
                << probe;
            EXPECT_NEAR(place[i][1], 0.0f, 3.0f) << probe << "afloat";
        }
        if (vessel == Vessel::Placed) {
            // The boat lies stopped; the transport has barely begun to steam.
            EXPECT_LT(std::hypot(place[1][0] - place[0][0], place[1][2] - place[0][2]), 20.0f) << label;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedGameDataTest, ::testing::Range(size_t(0), DamagedFiles().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) { return std::string(DamagedFiles()[info.param].name); });

} // namespace
