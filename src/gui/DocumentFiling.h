#pragma once
// Named pages shown one at a time, like the sheets of a document file: a
// row of tab buttons on the top edge chooses the page, and a page may carry
// appendices, skinned clips fixed on one of its four edges with a part that
// juts out beyond the edge. Only the current page and its appendices show.

#include "core/StringA.h"
#include "gui/Bin.h"

#include <cstdint>
#include <list>
#include <vector>

namespace Gui {

class GenericContainer;
class HBox;
class Image;
class StretchingContainer;
class ToggleButton;

class DocumentFiling : public Bin {
public:
    enum SIDE : int32_t { Left = 0, Top = 1, Right = 2, Bottom = 3 };

    struct Appendix {
        StringA name;
        int32_t side = Left;
        // Wanted distance from the start of the edge (its top for the left
        // and right edges, its left end for the others).
        float offset = 0.0f;
        // The part over the page, and the part beyond the edge.
        RefPtr<StretchingContainer> clip;
        RefPtr<Image> jut;
    };

    struct Page {
        StringA name;
        RefPtr<Widget> content;
        std::vector<Appendix> appendices;
        // Blocked while the panel flips the tab itself.
        sigc::connection tabConnection;
        RefPtr<ToggleButton> tabButton;
    };

    ~DocumentFiling() override;
    static RefPtr<DocumentFiling> create();

    void init() override;
    // Places every appendix again after the panel's own layout.
    void allocateChildren() override;

    // A name already taken changes nothing; without content the page is an
    // empty container. The first page is shown at once.
    void addPage(const StringA& name, Widget* pContent);
    // Nothing for a missing page. The variant picks the skin's ".Alt<N>"
    // pictures of the clip, falling back to ".Alt0", then to the plain ones.
    void addAppendix(const StringA& pageName, const StringA& name, int32_t side, float offset, Widget* pContent,
                     int32_t variant);
    void selectPage(const StringA& name);
    Page* findPage(const StringA& name);
    const StringA& getCurrentPage() const noexcept { return currentPage; }

    // The main and jut sprites of a clip on a side in a variant, as the
    // current skin has them.
    static StringA clipSprite(int32_t side, int32_t variant, const char* part);

    GenericContainer* getStrip(int32_t side) const;
    StretchingContainer* getPageArea() const noexcept { return pageArea.Get(); }
    GenericContainer* getClipLayer() const noexcept { return clipLayer.Get(); }
    HBox* getTabRow() const noexcept { return tabRow.Get(); }

protected:
    DocumentFiling() = default;

private:
    // Slides the clip along its edge to the offset, or flush with the far
    // end when the offset leaves no room, and the jut along with it.
    void placeAppendix(Appendix& appendix);
    // A click on the tab with the page's own connection blocked.
    static void flipTab(Page& page);
    static void showAppendix(Appendix& appendix, bool flag);

    std::list<Page> pages;
    RefPtr<GenericContainer> leftStrip;
    RefPtr<GenericContainer> topStrip;
    RefPtr<GenericContainer> rightStrip;
    RefPtr<GenericContainer> bottomStrip;
    RefPtr<StretchingContainer> pageArea;
    RefPtr<GenericContainer> clipLayer;
    RefPtr<HBox> tabRow;
    StringA currentPage;
};

} // namespace Gui
