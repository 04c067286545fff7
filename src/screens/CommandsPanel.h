#pragma once
#include "gui/GenericContainer.h"
#include "world/ObjectPtr.h"

#include <sigc++/sigc++.h>

#include <cstdint>
#include <vector>

class CAbstract3DObject;
class CNavalObject;

namespace Gui {

class Image;
class TorpedosList;

// Keyboard orders of the first-person view to the other boats of the
// player's group: a list of the boats that can take orders, numbered by
// function keys, and for the boat picked the menu of its orders. It pushes
// the torpedo list down while it is shown.
class CommandsPanel : public GenericContainer {
public:
    static constexpr int32_t kCommands = 5;
    static constexpr float2 kSize{27.0f, 20.0f};
    static constexpr float kRowPitch = 4.0f;
    // Game seconds after the last rebuild that the panel hides.
    static constexpr float kTimeout = 5.0f;
    static constexpr float kRetreatDistance = 3000.0f;
    static constexpr int32_t kAllWeapons = 7;
    static constexpr int32_t kWaitingBehaviour = 11;

    // Whether a key code is down; the input system's keyboard unless another
    // source is set (null goes back to it).
    using KeyQuery = bool (*)(int32_t code);
    static void setKeyQuery(KeyQuery query) noexcept;

    static RefPtr<CommandsPanel> create(TorpedosList* pList);
    ~CommandsPanel() override;

    void init() override;
    void render(Renderer& renderer) override;
    void onShow() override;
    void onHide() override;

    // The function key that is down: 0 for F1 to 11 for F12; -1 for none.
    static int32_t readFunctionKey();
    // The boats the list shows: the group's units without the player's own
    // boat and without those whose radio is broken.
    static std::vector<CNavalObject*> listedUnits();

    bool isKeyLatched() const noexcept { return m_bKeyLatched; }
    void clearKeyLatch() noexcept { m_bKeyLatched = false; }
    CAbstract3DObject* getSelectedUnit() const noexcept { return m_selectedUnit.Get(); }

protected:
    explicit CommandsPanel(TorpedosList* pList) : m_pTorpedosList(pList) {}

private:
    CNavalObject* chooseUnit();
    void buildCommands();
    void rebuildBackground(int32_t rows);
    void addRow(Widget* pRow, int32_t k);
    RefPtr<GenericContainer> unitRow(int32_t k, CNavalObject& unit);
    CNavalObject* selected() const;

    void onFollowMe();
    void onAttackTarget(CAbstract3DObject* pTarget);
    void onDefendTarget(CAbstract3DObject* pTarget);
    void onShowUnitStatus();
    void onRetreat();

    RefPtr<Image> m_pBackground;
    ObjectPtr m_selectedUnit;
    sigc::signal<void()> m_commandSignals[kCommands];
    TorpedosList* m_pTorpedosList;
    bool m_bKeyLatched = false;
    float m_fShownAt = 0.0f;
    // The target the orders menu was built for.
    ObjectPtr m_target;
};

} // namespace Gui
