#pragma once
#include "core/StringA.h"
#include "gui/Bin.h"

#include <vector>

namespace Gui {

class GenericContainer;
class Label;
class ListContainer;
class Table;

// A framed window of the in-game screens with a localised title over a
// scrolling column of word-wrapped text items; the base of the logbook.
class GameDialog : public Bin {
public:
    struct TextItem {
        StringA text;
        RefPtr<Label> label;
    };
    static constexpr float kWidth = 40.0f;
    static constexpr float kHeight = 30.0f;
    static constexpr const char* kFrameStroke = "Hud3.objectives";

    ~GameDialog() override;

    void init() override;
    // Removes the text items.
    void clear() override;

    void setTitle(const StringA& text);
    void addTextItem(const StringA& text);
    // One item with the text, the scroll position kept; the same text as
    // the last item changes nothing.
    void setContent(const StringA& text);
    // Moves the text by delta; the scroll bar clamps it.
    void scroll(float delta);
    float scrollValue() const;

    const std::vector<TextItem>& textItems() const noexcept { return m_textItems; }
    Label* getTitle() const noexcept { return m_pTitle.Get(); }
    ListContainer* getTextList() const noexcept { return m_pTextList.Get(); }

protected:
    GameDialog();

private:
    RefPtr<ListContainer> m_pTextList;
    RefPtr<GenericContainer> m_pFrameRoot;
    RefPtr<GenericContainer> m_pFrame;
    std::vector<TextItem> m_textItems;
    RefPtr<Table> m_pTextTable;
    RefPtr<Label> m_pTitle;
    float m_fWidth = kWidth;
};

} // namespace Gui
