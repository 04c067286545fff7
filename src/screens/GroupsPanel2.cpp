/*
 * Builds and tracks one button per vessel for the group manager it creates. init has to run before
 * buttons can be added, because it makes the row they are packed into. A button starts in the map
 * of living units, moves to the map of lost units when its vessel is retired, and leaves both when
 * the buttons are forgotten. The row holds its children apart from these maps, so dropping a map
 * entry does not by itself take a button out of the row.
 */
#include "screens/GroupsPanel2.h"

#include "gui/Box.h"
#include "gui/Cursor.h"
#include "gui/GenericContainer.h"
#include "gui/UnitButton.h"
#include "gui/WidgetFactory.h"
#include "naval/CNavalObject.h"
#include "screens/GroupManager.h"
#include "screens/ScreensHost.h"

namespace Gui {

namespace {
constexpr float kFrameWidth = 25.0f;
constexpr float kFrameHeight = 10.0f;
} // namespace

RefPtr<GroupsPanel2> GroupsPanel2::create(StaticPanel* pOwner)
{
    return adoptNew(new GroupsPanel2(pOwner));
}

GroupsPanel2::GroupsPanel2(StaticPanel* pOwner)
    : m_pStaticPanel(pOwner), m_pCursor(ScreensHost::framework().cursor())
{
    // The manager receives the panel before init has run, while m_pRow is still null and
    // addUnitButton returns null.
    m_pManager = RefPtr<GroupManager>(new GroupManager(this));
    if (auto* pLoading = ScreensHost::framework().missionLoadingSignal())
        m_loading = pLoading->connect([this](const StringA&) { onMissionLoading(); });
}

GroupsPanel2::~GroupsPanel2()
{
    // The loading handler captures this, so it is cut first; the manager is then cleared while the
    // buttons still exist.
    m_loading.disconnect();
    if (m_pManager)
        m_pManager->clear(false);
    m_pManager.Reset();
    m_pCursor.Reset();
    m_buttons.clear();
    m_lostButtons.clear();
}

void GroupsPanel2::onMissionLoading()
{
    m_pManager->clear(true);
}

void GroupsPanel2::init()
{
    Bin::init();
    m_pColumn = VBox::create();
    m_pRow = HBox::create();
    m_pFrame = GenericContainer::create();
    m_pBackground = GenericContainer::create();
    m_pColumn->packStart(m_pRow.Get(), false, Box::Shrink, 0.0f, 0.0f);
    m_pFrame->setSizeRequest(kFrameWidth, kFrameHeight);
    m_pBackground->setSizeRequest(m_pFrame->getSizeRequest());
    m_pFrame->addChildAnchored(m_pBackground.Get(), _PIVOT::Center, 0.0f, false);
    m_pFrame->addChildAnchored(m_pColumn.Get(), _PIVOT::BottomLeft, 1.0f, false);
    // Both start at 25 by 10. From then on the background follows the frame's actual size, so it
    // still fills a frame that has grown.
    m_pFrame->signalSizeChange.connect([this] {
        const float2 size = m_pFrame->size();
        m_pBackground->setSizeRequest(size);
    });
    setChild(m_pFrame.Get());
}

void GroupsPanel2::render(Renderer& renderer)
{
    if (m_pManager)
        m_pManager->syncRadio();
    Bin::render(renderer);
}

RefPtr<GroupManager> GroupsPanel2::getManager() const
{
    return m_pManager;
}

RefPtr<UnitButton> GroupsPanel2::addUnitButton(CNavalObject* pVessel)
{
    if (!pVessel || !m_pRow)
        return {};
    RefPtr<UnitButton> pButton = UnitButton::create();
    m_pRow->packStart(pButton.Get(), false, Box::Shrink, 0.0f, 0.0f);
    pButton->setTooltipText(GroupManager::displayNameOf(*pVessel));
    pButton->setSoundSample(UnitButton::kOrdinaryClick);
    // The map holds one button per vessel, so a vessel is expected to be added once.
    m_buttons[pVessel] = pButton;
    return pButton;
}

void GroupsPanel2::forgetButtons(bool bDetach)
{
    if (bDetach)
        for (auto* pMap : {&m_buttons, &m_lostButtons})
            for (auto& [pVessel, pButton] : *pMap) {
                (void)pVessel;
                pButton->cancelFocus();
                if (pButton->parentContainer())
                    pButton->unparent();
            }
    m_buttons.clear();
    m_lostButtons.clear();
}

void GroupsPanel2::retireButton(CNavalObject* pVessel)
{
    auto it = m_buttons.find(pVessel);
    if (it == m_buttons.end())
        return;
    it->second->retire();
    // The lost map takes its reference before the erase invalidates the iterator. From here on
    // findButton and findPicture no longer see the vessel, and its pointer serves as a key alone.
    m_lostButtons[pVessel] = it->second;
    m_buttons.erase(it);
}

UnitButton* GroupsPanel2::findButton(CNavalObject* pVessel) const
{
    auto it = m_buttons.find(pVessel);
    return it == m_buttons.end() ? nullptr : it->second.Get();
}

Image* GroupsPanel2::findPicture(CNavalObject* pVessel) const
{
    UnitButton* pButton = findButton(pVessel);
    return pButton ? pButton->picture() : nullptr;
}

} // namespace Gui
