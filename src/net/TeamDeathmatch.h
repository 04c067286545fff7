#pragma once
#include "net/CommonNetMode.h"

#include <vector>

namespace Net {

// Two sides fighting each other. Kind 1: players are shared out between the
// sides at random when they first sail and may change side; every vessel
// type is open to both. Kind 2, players against bots: players sail on the
// first side with their own types, bots on the second with theirs.
class TeamDeathmatch : public CommonNetMode {
public:
    // Sides, kept in the players' flag words.
    static constexpr uint32_t kFirstSide = 16;
    static constexpr uint32_t kSecondSide = 32;
    static constexpr uint32_t kThirdSide = 64;
    static constexpr uint32_t kSideBits = kFirstSide | kSecondSide | kThirdSide;
    static constexpr size_t kMaxTypes = 64;

    explicit TeamDeathmatch(NetSystem& system);
    ~TeamDeathmatch() override;

    static uint32_t getSide(const NetPlayer& player) noexcept;
    // Only the three sides are taken; any other value changes nothing.
    static void setSide(NetPlayer& player, uint32_t nSide) noexcept;
    // The side's name in the current language.
    static StringA sideName(uint32_t nSide);
    // True when the player's next type suits its side; else a random type of
    // the side's list takes its place.
    bool checkNavalTypeForSide(NetPlayer& player, bool bForBot);
    // The own player's side choice (16 or 32).
    void chooseSide(uint32_t nSide);

    void attachNaval(CNavalObject* pNaval) override;
    void fillStatTable(Gui::TableBox& table) override;
    void handleServerPacket(const net::Packet& packet) override;
    void handlePacket(const net::Packet& packet) override;
    bool areEnemies(const CNavalObject* pA, const CNavalObject* pB) const override;
    int32_t getModeKind() const override { return m_botTypes.empty() ? 1 : 2; }
    void setSettings(const NetworkSettings& settings) override;
    // Kind 2 is the side choice, its value the side's number.
    void setNavalType(int32_t nKind, const StringA& sType) override;
    std::vector<int32_t> getNavalTypeIndices(uint32_t nSide) const override;
    void writeMissionState(NetMissionSetup& setup, const net::Address& to) const override;
    void readMissionState(const NetMissionSetup& setup) override;
    bool scoreKill(NetPlayer& victim, NetPlayer& killer) override;
    void takeControlOfNaval(CNavalObject* pNaval) override;
    std::vector<size_t> getWinners() const override;
    void spawnLocalNaval(CNavalObject* pNaval) override;
    void spawnBotNaval(CNavalObject* pNaval) override;
    void spawnPlayerNaval(CNavalObject* pNaval, const net::Address& address) override;
    bool isPlayerChanged(const NetPlayer& player) const override;
    StringA getRandomNavalType(bool bForBot) const override;
    // Team mates in green, the enemy under the cross-hair in red.
    void collectPlayerLabels(std::vector<PlayerLabel>& labels) override;

    const std::vector<int32_t>& botTypes() const noexcept { return m_botTypes; }
    const std::vector<int32_t>& playerTypes() const noexcept { return m_playerTypes; }

private:
    // The side a player gets at its first spawn.
    uint32_t firstSide(bool bBot) const;
    void giveSide(NetPlayer* pPlayer, bool bBot);
    // Friend with its name when on the own side, else enemy without.
    void showBySide(CNavalObject* pNaval, const NetPlayer& player);
    void refreshRelations();
    uint32_t localSide();
    const StringA* typeName(int32_t nIndex) const;

    std::vector<int32_t> m_botTypes;
    std::vector<int32_t> m_playerTypes;
};

} // namespace Net
