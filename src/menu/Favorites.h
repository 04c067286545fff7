#pragma once
#include "core/List.h"
#include "core/StringA.h"
#include "edax/EdaxStruct.h"

namespace Gui {

// The player's favourite servers, kept in "net_favorites.xml" of the
// profile folder in the order they were added. A favourite starts as the
// address typed, then holds the resolved address and finally the name its
// server gives.
class Favorites : public EdaxStruct {
public:
    static constexpr const char* kFileName = "net_favorites.xml";

    class FavRec : public EdaxStruct {
    public:
        void Transfer(EdaxArchive& ar) override;

        StringA name;
        StringA addr;
    };

    void Transfer(EdaxArchive& ar) override;

    // Replaces the list by the file's records (none when there is no file);
    // a file that does not parse leaves what was read of it.
    void load(const StringA& sFolder);
    // Writes the whole list, or nothing when the file cannot be written.
    bool save(const StringA& sFolder);
    // Appends a favourite for the text, trimmed of blanks at both ends;
    // null for an empty text or one already held byte for byte.
    FavRec* add(const StringA& sText);

    LIST<FavRec> favorite;
};

} // namespace Gui
