#pragma once
#include "gui/Bin.h"

#include <map>

class CNavalObject;

namespace Gui {

class Cursor;
class GenericContainer;
class GroupManager;
class HBox;
class Image;
class StaticPanel;
class UnitButton;
class VBox;

// The row of unit buttons above the static panel, next to the map: one
// button per unit of its group manager, which it creates and owns.
class GroupsPanel2 : public Bin {
public:
    static RefPtr<GroupsPanel2> create(StaticPanel* pOwner);
    ~GroupsPanel2() override;

    void render(Renderer& renderer) override;
    void init() override;

    StaticPanel* getOwner() const noexcept { return m_pStaticPanel; }
    RefPtr<GroupManager> getManager() const;
    GroupManager& manager() const noexcept { return *m_pManager; }

    // The vessel's new button, at the end of the row.
    RefPtr<UnitButton> addUnitButton(CNavalObject* pVessel);
    // Forgets every button; with detach they also leave the row.
    void forgetButtons(bool bDetach);
    // The vessel's button becomes a lost unit's button, kept in the row.
    void retireButton(CNavalObject* pVessel);
    // A living unit's button or picture; null without one.
    UnitButton* findButton(CNavalObject* pVessel) const;
    Image* findPicture(CNavalObject* pVessel) const;
    HBox* row() const noexcept { return m_pRow.Get(); }
    size_t lostButtonCount() const noexcept { return m_lostButtons.size(); }

protected:
    explicit GroupsPanel2(StaticPanel* pOwner);

private:
    void onMissionLoading();

    RefPtr<VBox> m_pColumn;
    RefPtr<HBox> m_pRow;
    RefPtr<GenericContainer> m_pFrame;
    RefPtr<GenericContainer> m_pBackground;
    std::map<CNavalObject*, RefPtr<UnitButton>> m_buttons;
    std::map<CNavalObject*, RefPtr<UnitButton>> m_lostButtons;
    StaticPanel* m_pStaticPanel;
    RefPtr<Cursor> m_pCursor;
    RefPtr<GroupManager> m_pManager;
    sigc::connection m_loading;
};

} // namespace Gui
