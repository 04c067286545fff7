/*
 * Turns function keys into orders for the other boats of the player's group, in two steps driven
 * by render. Without a selection the panel lists units, and a key picks one through chooseUnit;
 * buildCommands then shows the orders and connects a signal to each, and the next key emits its
 * signal and brings the unit list back. A latch makes one press count once, and each rebuild
 * restarts the timeout. init must run before the panel is shown, because rebuildBackground uses
 * the image it creates.
 */
#include "screens/CommandsPanel.h"

#include "ai/CNavalAI.h"
#include "config/Dictionary.h"
#include "config/FrameValues.h"
#include "config/InputSystem.h"
#include "gui/Image.h"
#include "gui/Label.h"
#include "gui/UnitButton.h"
#include "gui/WidgetFactory.h"
#include "naval/CNavalObject.h"
#include "screens/GroupManager.h"
#include "screens/GroupsPanel2.h"
#include "screens/GroupsQueries.h"
#include "screens/Hud.h"
#include "screens/IngameScreen.h"
#include "screens/ObjectTargetHighlight.h"
#include "screens/ScreensHost.h"
#include "screens/TorpedosList.h"
#include "screens/VesselCondition.h"

#include <cstdio>
#include <iterator>

namespace Gui {

namespace {

constexpr const char* kLabelStyle = "NewMenu.AStamper14";
constexpr float kLeftMargin = 0.1f;
constexpr float kPictureShare = 0.85f;
constexpr float kRowsLayer = 2.0f;
constexpr float kBackgroundLayer = 1.0f;
// F1 to F10, then F11 and F12, in the keyboard's numbering.
constexpr int32_t kFunctionKeys[] = {59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 87, 88};

// Without an input system no key counts as down.
bool InputKeyDown(int32_t code)
{
    const InputSystem* pInput = InputSystem::Instance();
    return pInput && pInput->GetInputValue(code) != 0;
}

// Shared by all panels. setKeyQuery turns null into InputKeyDown, so readFunctionKey can call it
// unchecked.
CommandsPanel::KeyQuery g_keyQuery = &InputKeyDown;

Hud* Context()
{
    IngameScreen* pScreen = ScreensHost::framework().ingameScreen();
    return pScreen ? pScreen->getContext() : nullptr;
}

// Null without an in-game screen or context, or when the context's object is not a CNavalObject.
CNavalObject* PlayerBoat()
{
    Hud* pContext = Context();
    return pContext ? dynamic_cast<CNavalObject*>(pContext->m_naval.Get()) : nullptr;
}

// The object the in-game screen's target mark stands over.
CAbstract3DObject* MarkedTarget()
{
    IngameScreen* pScreen = ScreensHost::framework().ingameScreen();
    if (!pScreen)
        return nullptr;
    // A sight of another type gives null, which buildCommands treats as no target.
    const auto* pMark = dynamic_cast<const ObjectTargetHighlight*>(pScreen->getBinocular().sight.Get());
    return pMark ? pMark->getTarget() : nullptr;
}

RefPtr<Label> TextLabel(const char* text)
{
    RefPtr<Label> label = Label::create();
    label->setStyle(kLabelStyle);
    label->setText(text);
    return label;
}

struct Order {
    const char* key;
    bool needsTarget;
};
// The position in this table is the case number in buildCommands' switch, so a change of order has
// to be made in both.
constexpr Order kOrders[CommandsPanel::kCommands] = {
    {"Follow_me", false}, {"Attack_target", true}, {"Defent_target", true}, {"Show_unit_status", false},
    {"Retreat", false},
};

// Higher is better and the limits are inclusive: 0.8 is normal, 0.79 average and 0.39 critical.
const char* HullKey(float health)
{
    if (health >= 0.8f)
        return "Hull - normal";
    return health >= 0.4f ? "Hull - average damage" : "Hull - critical damage";
}

// Shares the hull's limits and adds a floor: 0.07 is still critical damage, 0.06 reads as
// canceled.
const char* EnginesKey(float health)
{
    if (health >= 0.8f)
        return "Engines - normal";
    if (health >= 0.4f)
        return "Engines - average damage";
    return health >= 0.07f ? "Engines - critical damage" : "Engines - canceled";
}

NAI::CNavalAI* AiOf(CNavalObject& unit)
{
    return GroupManager::aiOf(&unit);
}

} // namespace

void CommandsPanel::setKeyQuery(KeyQuery query) noexcept
{
    g_keyQuery = query ? query : &InputKeyDown;
}

RefPtr<CommandsPanel> CommandsPanel::create(TorpedosList* pList)
{
    return adoptNew(new CommandsPanel(pList));
}

CommandsPanel::~CommandsPanel() = default;

void CommandsPanel::init()
{
    GenericContainer::init();
    m_pBackground = Image::create();
    m_pBackground->setBitmap("NewMenu.TabControl.BgImage", true);
    m_pBackground->setSizeRequest(kSize);
    setSizeRequest(m_pBackground->getSizeRequest());
    addChildAnchored(m_pBackground.Get(), _PIVOT::Center, kBackgroundLayer, false);
}

// Keys are tried in table order, so with F2 and F5 both down the result is 1, for F2.
int32_t CommandsPanel::readFunctionKey()
{
    // Only the function keys pick rows: the codes between F10 and F11 are
    // NumLock, Scroll Lock and the keypad.
    for (int32_t k = 0; k < int32_t(std::size(kFunctionKeys)); ++k)
        if (g_keyQuery(kFunctionKeys[k]))
            return k;
    return -1;
}

std::vector<CNavalObject*> CommandsPanel::listedUnits()
{
    std::vector<CNavalObject*> units;
    GroupsPanel2* pPanel = FindGroupsPanel();
    if (!pPanel)
        return units;
    // May be null; then no unit is left out as the player's own.
    const CNavalObject* pOwn = PlayerBoat();
    for (CNavalObject* p : pPanel->manager().getUnits())
        if (p && p != pOwn && p->IsRadioEnabled())
            units.push_back(p);
    return units;
}

CNavalObject* CommandsPanel::selected() const
{
    return dynamic_cast<CNavalObject*>(m_selectedUnit.Get());
}

// Empties the panel down to its background and restarts the timeout. The width stays and the
// height follows the rows: 6 rows give 24.
void CommandsPanel::rebuildBackground(int32_t rows)
{
    setSizeRequest(size().x, kRowPitch * float(rows));
    m_pBackground->setSizeRequest(size());
    RefPtr<Image> background = m_pBackground;
    // Taken out before clear and put back afterwards, so that clear drops the rows and the image
    // stays in use.
    removeChild(background.Get());
    GenericContainer::clear();
    addChildAnchored(background.Get(), _PIVOT::Center, kBackgroundLayer, false);
    m_fShownAt = CurrentFrame().fGameTime;
}

// Rows count from 1: row 1 stands at y 4 and row 5 at y 20, which leaves the first pitch of the
// panel empty.
void CommandsPanel::addRow(Widget* pRow, int32_t k)
{
    addChild(pRow, {kLeftMargin * size().x, float(k) * kRowPitch}, kRowsLayer, false);
}

RefPtr<GenericContainer> CommandsPanel::unitRow(int32_t k, CNavalObject& unit)
{
    RefPtr<GenericContainer> row = GenericContainer::create();
    row->setPivot(_PIVOT::MiddleLeft);
    char key[16];
    std::snprintf(key, sizeof key, "F%d", k);
    RefPtr<Label> keyLabel = TextLabel(key);
    RefPtr<Image> picture;
    // The picture takes bitmap, color and size from the groups panel's own; without one the row
    // has just the key and the name.
    if (GroupsPanel2* pPanel = FindGroupsPanel())
        if (const Image* pSource = pPanel->findPicture(&unit)) {
            picture = Image::create();
            picture->setBitmap(pSource->getBitmap(), false);
            picture->setColor(pSource->getColor());
            picture->setSizeRequest(pSource->size());
        }
    RefPtr<Label> name = TextLabel(unit.GetName().c_str());
    name->setPivot(_PIVOT::Center);
    const float keyWidth = keyLabel->size().x;
    const float nameWidth = name->size().x;
    const float pictureHeight = picture ? picture->size().y : 0.0f;
    row->setSizeRequest(keyWidth + nameWidth + pictureHeight, name->size().y);
    row->addChildAnchored(keyLabel.Get(), _PIVOT::MiddleLeft, 1.0f, false);
    if (picture) {
        row->addChildAnchored(picture.Get(), _PIVOT::Center, 1.0f, false);
        // For a row 20 wide with a key of 4 and a name of 10, the middle of the gap is 4 + 6 / 2 =
        // 7, and 0.85 of that puts the picture at 5.95. The anchored y is kept.
        const float x = kPictureShare * (keyWidth + (row->size().x - keyWidth - nameWidth) / 2.0f);
        row->moveChild(picture.Get(), {x, picture->position().y});
    }
    row->addChildAnchored(name.Get(), _PIVOT::MiddleRight, 1.0f, false);
    return row;
}

// Builds the unit list, also when render returns to it after an order. The panel hides when the
// player has no boat or its radio is out, when the group has at most one unit, or when listedUnits
// is empty.
void CommandsPanel::onShow()
{
    CNavalObject* pOwn = PlayerBoat();
    if (!pOwn || !pOwn->IsRadioEnabled()) {
        hide();
        return;
    }
    GenericContainer::onShow();
    GroupsPanel2* pPanel = FindGroupsPanel();
    if (!pPanel)
        return;
    const size_t n = pPanel->manager().getUnits().size();
    if (n <= 1) {
        hide();
        return;
    }
    // n includes the player's boat, which makes up for the empty first pitch: a group of 4 gives
    // height 16, with rows at 4, 8 and 12.
    rebuildBackground(int32_t(n));
    // The list stands just below the panel, wherever it stood before.
    if (m_pTorpedosList)
        if (auto* pParent = dynamic_cast<GenericContainer*>(m_pTorpedosList->parentContainer()))
            pParent->moveChild(m_pTorpedosList, {0.0f, size().y});
    int32_t k = 0;
    for (CNavalObject* pUnit : listedUnits()) {
        ++k;
        RefPtr<GenericContainer> row = unitRow(k, *pUnit);
        addRow(row.Get(), k);
    }
    if (k == 0)
        hide();
}

void CommandsPanel::onHide()
{
    GenericContainer::onHide();
    // Dropping the selection makes the next showing begin with the unit list.
    m_selectedUnit.Reset();
    if (m_pTorpedosList)
        if (auto* pParent = dynamic_cast<GenericContainer*>(m_pTorpedosList->parentContainer()))
            pParent->moveChild(m_pTorpedosList, {0.0f, 0.0f});
}

CNavalObject* CommandsPanel::chooseUnit()
{
    const int32_t k = readFunctionKey();
    if (k < 0)
        return nullptr;
    GroupsPanel2* pPanel = FindGroupsPanel();
    if (!pPanel)
        return nullptr;
    if (pPanel->manager().getUnits().size() <= 1) {
        hide();
        return nullptr;
    }
    // The key index counts from 0 over the filtered order that onShow labels from F1. With two
    // units, F3 is index 2 and gives null.
    const std::vector<CNavalObject*> units = listedUnits();
    return k < int32_t(units.size()) ? units[size_t(k)] : nullptr;
}

void CommandsPanel::buildCommands()
{
    if (!m_selectedUnit.Get())
        return;
    CAbstract3DObject* pTarget = MarkedTarget();
    // Kept for the handlers connected below, so an order goes to the object marked when the menu
    // was built, even if the mark has moved since.
    m_target.Reset(pTarget);
    // One pitch more than the orders shown, which are five with a target and three without.
    rebuildBackground(pTarget ? 6 : 4);
    // Without clearing, a second build would add another handler and one key would give two
    // orders. Slots past the shown orders stay empty, and emitting them calls nothing.
    for (sigc::signal<void()>& signal : m_commandSignals)
        signal.clear();
    int32_t k = 0;
    for (int32_t i = 0; i < kCommands; ++i) {
        const Order& order = kOrders[i];
        if (order.needsTarget && !pTarget)
            continue;
        // Slots follow the rows shown, not kOrders: without a target the status order, i = 3,
        // lands in slot 1 and answers to F2.
        sigc::signal<void()>& signal = m_commandSignals[k];
        ++k;
        switch (i) {
        case 0:
            signal.connect(sigc::mem_fun(*this, &CommandsPanel::onFollowMe));
            break;
        case 1:
            signal.connect([this] { onAttackTarget(m_target.Get()); });
            break;
        case 2:
            signal.connect([this] { onDefendTarget(m_target.Get()); });
            break;
        case 3:
            signal.connect(sigc::mem_fun(*this, &CommandsPanel::onShowUnitStatus));
            break;
        default:
            signal.connect(sigc::mem_fun(*this, &CommandsPanel::onRetreat));
            break;
        }
        char text[128];
        std::snprintf(text, sizeof text, "F%d %s", k, Dictionary::Instance().Translate(order.key).c_str());
        RefPtr<Label> label = TextLabel(text);
        label->setPivot(_PIVOT::MiddleLeft);
        addRow(label.Get(), k);
    }
}

void CommandsPanel::render(Renderer& renderer)
{
    // A panel rebuilt at 100 is still drawn at 105 and hides on the first later frame.
    if (CurrentFrame().fGameTime > m_fShownAt + kTimeout) {
        m_fShownAt = 0.0f;
        hide();
        return;
    }
    if (m_selectedUnit.Get()) {
        const int32_t k = readFunctionKey();
        // The latch keeps the press that chose the boat from also giving an order; the key has to
        // come up first.
        if (!m_bKeyLatched && k >= 0 && k < kCommands) {
            m_commandSignals[k].emit();
            m_selectedUnit.Reset();
            // Brings back the unit list with a fresh timeout. The latch set next stops the key,
            // still held, from picking a unit there.
            onShow();
            m_bKeyLatched = true;
        }
        if (k < 0)
            m_bKeyLatched = false;
    } else {
        CNavalObject* pUnit = chooseUnit();
        if (!pUnit) {
            // Both no key and a key without a unit release the latch.
            m_bKeyLatched = false;
        } else if (!m_bKeyLatched) {
            m_selectedUnit.Reset(pUnit);
            buildCommands();
            m_bKeyLatched = true;
        }
    }
    // chooseUnit or onShow may have hidden the panel during this call.
    if (visibleFlag())
        GenericContainer::render(renderer);
}

void CommandsPanel::onFollowMe()
{
    CNavalObject* pUnit = selected();
    CNavalObject* pOwn = PlayerBoat();
    NAI::CNavalAI* pAI = pUnit ? AiOf(*pUnit) : nullptr;
    if (!pAI || !pOwn)
        return;
    // A unit in the waiting behaviour stays there unless its focus flag is set.
    if (!pUnit->HasUnitFocusFlag() && pAI->GetBehaviour() == kWaitingBehaviour)
        return;
    pAI->FollowTo(pOwn, -1.0f, 0.0f, 0.0f);
}

// The menu offers this order for whatever is marked, and the relation is checked here: for a
// target that is not an enemy, the AI gets no order.
void CommandsPanel::onAttackTarget(CAbstract3DObject* pTarget)
{
    CNavalObject* pUnit = selected();
    auto* pObject = dynamic_cast<CAbstractInteractiveObject*>(pTarget);
    NAI::CNavalAI* pAI = pUnit ? AiOf(*pUnit) : nullptr;
    if (pAI && pObject && pObject->GetRelation() == RELATION_ENEMY)
        pAI->AddAttackTarget(pObject, kAllWeapons, true);
}

// Takes friends only; a null target, an object of another type or any other relation leaves the AI
// as it was.
void CommandsPanel::onDefendTarget(CAbstract3DObject* pTarget)
{
    CNavalObject* pUnit = selected();
    auto* pObject = dynamic_cast<CAbstractInteractiveObject*>(pTarget);
    NAI::CNavalAI* pAI = pUnit ? AiOf(*pUnit) : nullptr;
    if (pAI && pObject && pObject->GetRelation() == RELATION_FRIEND)
        pAI->Defend(pObject);
}

void CommandsPanel::onRetreat()
{
    CNavalObject* pUnit = selected();
    if (NAI::CNavalAI* pAI = pUnit ? AiOf(*pUnit) : nullptr)
        pAI->RetreatFrom(kRetreatDistance);
}

void CommandsPanel::onShowUnitStatus()
{
    CNavalObject* pUnit = selected();
    Hud* pContext = Context();
    if (!pUnit || !pContext)
        return;
    const Dictionary& words = Dictionary::Instance();
    // GetDamage is passed as health: the higher its value, the better the text.
    pContext->addMessage(words.Translate(HullKey(pUnit->GetDamage())));
    pContext->addMessage(words.Translate(EnginesKey(MachineHealth(*pUnit))));
    pContext->addMessage(words.Translate(IsVesselBurning(*pUnit) ? "Fire on naval!" : "No fire"));
}

} // namespace Gui
