#pragma once
#include "config/ICamera.h"
#include "naval/CNavalObject.h"
#include "net/CommonNetMode.h"
#include "net/MatchDisplay.h"
#include "net/NetGameHost.h"
#include "net/NetScript.h"
#include "net/NetSystem.h"
#include "net/NetWire.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace nettest {

// A script runner that keeps what it was given: the variables with their
// values, and which of the fixed texts ran. Vessels come from a maker the
// test chooses (none by default).
class RecordingScript final : public Net::NetScriptRunner {
public:
    std::vector<const Net::NetScriptText*> runs;
    // Every value set, in order: (variable, value).
    std::vector<std::pair<std::string, std::string>> values;
    std::map<std::string, float3> vectors;
    // The vessels handed to the texts, by variable.
    std::map<std::string, CNavalObject*> navals;
    std::function<CNavalObject*(const std::string& sType)> makeNaval;
    int nRebinds = 0;

    void setText(const char* pszVariable, const StringA& sValue) override
    {
        values.emplace_back(pszVariable, std::string(sValue.c_str(), sValue.GetLength()));
    }
    void setVector(const char* pszVariable, const float3& vcValue) override { vectors[pszVariable] = vcValue; }
    void setNaval(const char* pszVariable, CNavalObject* pNaval) override { navals[pszVariable] = pNaval; }
    bool run(const Net::NetScriptText& text) override
    {
        runs.push_back(&text);
        if (&text == &Net::NetScripts::kCreateNaval) {
            m_pCreated = makeNaval ? makeNaval(lastValue(Net::NetScripts::kNavalTypeVariable)) : nullptr;
        }
        return true;
    }
    CNavalObject* naval(const char* pszVariable) override
    {
        return std::strcmp(pszVariable, Net::NetScripts::kCreatedNavalVariable) == 0 ? m_pCreated : nullptr;
    }
    void rebindHooks() override { ++nRebinds; }

    std::string lastValue(const char* pszVariable) const
    {
        for (auto it = values.rbegin(); it != values.rend(); ++it)
            if (it->first == pszVariable)
                return it->second;
        return {};
    }
    std::vector<std::string> valuesOf(const char* pszVariable) const
    {
        std::vector<std::string> out;
        for (const auto& [sName, sValue] : values)
            if (sName == pszVariable)
                out.push_back(sValue);
        return out;
    }
    size_t count(const Net::NetScriptText& text) const { return size_t(std::count(runs.begin(), runs.end(), &text)); }
    // Every text that ran is one of the fixed ones.
    bool onlyFixedTexts() const
    {
        const auto all = Net::NetScripts::all();
        return std::all_of(runs.begin(), runs.end(),
                           [&](const Net::NetScriptText* p) { return std::find(all.begin(), all.end(), p) != all.end(); });
    }

private:
    CNavalObject* m_pCreated = nullptr;
};

// The game client as the game modes see it: the missions it was asked to
// load, the loading mark, an input pump that reports Escape at a chosen pump.
class FakeHost final : public Net::NetGameHost {
public:
    // Scripts make bare vessels, released at the end when nothing else did.
    // The program's host unless bProgram is false (then a system takes it).
    explicit FakeHost(bool bProgram = true) : m_bProgram(bProgram)
    {
        if (bProgram)
            Net::NetGameHost::set(this);
        recording.makeNaval = [this](const std::string&) {
            auto* pNaval = new CNavalObject();
            made.push_back(pNaval);
            pNaval->signalRelease.connect([this, pNaval] { std::erase(made, pNaval); });
            return pNaval;
        };
    }
    ~FakeHost() override
    {
        if (m_bProgram)
            Net::NetGameHost::set(nullptr);
        while (!made.empty())
            made.back()->Release();
    }

    std::vector<CNavalObject*> made;
    std::vector<std::string> loads;
    bool bLoading = false;
    int nEnded = 0;
    int nPumps = 0;
    // Escape is down at this pump (counted from 1); 0 never.
    int nEscapeAt = 0;
    StringA sMission;
    CRootObject* pRoot = nullptr;
    RecordingScript recording;
    int nRespawnScreens = 0;

    void loadNetMission(const StringA& sName) override
    {
        loads.emplace_back(sName.c_str());
        sMission = sName;
        bLoading = true;
    }
    void endNetMissionLoad() override
    {
        bLoading = false;
        ++nEnded;
    }
    bool isMissionLoading() const override { return bLoading; }
    bool pumpInput() override { return ++nPumps == nEscapeAt; }
    StringA missionName() const override { return sMission; }
    CRootObject* missionRoot() const override { return pRoot; }
    Net::NetScriptRunner& script() override { return recording; }
    void showNetRespawnScreen() override { ++nRespawnScreens; }

private:
    bool m_bProgram;
};

// The free-for-all mode counting the outcomes that only show on screen.
class CountingMode final : public Net::CommonNetMode {
public:
    using Net::CommonNetMode::CommonNetMode;
    int nLimit = 0;
    int nWon = 0;
    // The vessel id of the last respawn answer (the step after it clears it).
    net::NetworkId nAnswered = net::kUnassignedNetworkId;
    void onRespawnLimitExceeded() override { ++nLimit; }
    void handlePacket(const net::Packet& packet) override
    {
        Net::CommonNetMode::handlePacket(packet);
        if (Net::NetWire::getPacketId(&packet) == Net::kMsgRespawn)
            nAnswered = pendingNetworkId();
    }
    void onMatchWon() override
    {
        ++nWon;
        Net::CommonNetMode::onMatchWon();
    }
};

// A view from the origin along +z: a point (x, y, z) in front of it lands
// at (x / z, y / z) on the device. It shows players' names as the player's
// own view does unless told otherwise.
struct LookingAlongZ final : ICamera {
    bool bNames = true;
    int32_t GetType() const override { return 0; }
    void SetOrigin(const float3&) override {}
    bool AllowsNameLabels() const override { return bNames; }
    bool GetViewProjection(float4x4& out) const override
    {
        out = float4x4::Identity();
        out.m[2][2] = kDepth;
        out.m[3][2] = -kDepth;
        out.m[2][3] = 1.0f;
        out.m[3][3] = 0.0f;
        return true;
    }
    bool GetInverseViewProjection(float4x4& out) const override
    {
        out = float4x4::Identity();
        out.m[2][2] = 0.0f;
        out.m[2][3] = -1.0f / kDepth;
        out.m[3][2] = 1.0f;
        out.m[3][3] = 1.0f;
        return true;
    }
    // Depth 0 at 1 m, 1 at 1000 m.
    static constexpr float kDepth = 1000.0f / 999.0f;
};

// A vessel that floats (a bare hull has no hit points and counts as sunk).
inline CNavalObject* FloatingVessel()
{
    auto* pNaval = new CNavalObject();
    pNaval->SetHP(100.0f, 100.0f);
    pNaval->SetDead(false);
    return pNaval;
}

// What a player would see and the mouse button a test holds.
struct ShownMatch {
    bool bIngame = true;
    bool bButton = false;
    std::vector<std::string> hints;
    std::vector<std::string> lines;
    float fBar = 0.0f;
    bool bBarShown = false;
    int nClears = 0;
    int nStatistics = 0;
    std::string lastHint() const { return hints.empty() ? std::string() : hints.back(); }
};

class RecordingDisplay final : public Net::MatchDisplay {
public:
    explicit RecordingDisplay(ShownMatch& shown) : m_shown(shown) {}
    bool isIngameCurrent() const override { return m_shown.bIngame; }
    void makeIngameCurrent() override { m_shown.bIngame = true; }
    bool isLeftButtonDown() const override { return m_shown.bButton; }
    void showHint(const StringA& sText, float, float2, const StringA&) override { m_shown.hints.emplace_back(sText.c_str()); }
    void clearHints() override { ++m_shown.nClears; }
    void addListLine(const StringA& sText) override { m_shown.lines.emplace_back(sText.c_str()); }
    void setDeathBar(float fShare, bool bShown) override
    {
        m_shown.fBar = fShare;
        m_shown.bBarShown = bShown;
    }
    void attachStatistics() override { ++m_shown.nStatistics; }

private:
    ShownMatch& m_shown;
};

// Registers the counting free-for-all mode for every kind while it lives.
struct CommonModeFactory {
    CommonModeFactory()
    {
        Net::NetGameMode::setFactory([](int, Net::NetSystem& system) -> std::unique_ptr<Net::NetGameMode> {
            return std::make_unique<CountingMode>(system);
        });
    }
    ~CommonModeFactory() { Net::NetGameMode::setFactory(nullptr); }
};

inline CountingMode& CommonModeOf(Net::NetSystem& system)
{
    return *static_cast<CountingMode*>(system.getGameMode());
}

} // namespace nettest
