#pragma once
#include "core/StringA.h"
#include "edax/EdaxStruct.h"

namespace Gui {

// One ship type as the network screens offer it: the id the game knows it
// by (held in lower case), the name shown and the description text.
class NavalRecord : public EdaxStruct {
public:
    void Transfer(EdaxArchive& ar) override;

    StringA id;
    StringA name;
    StringA description;
};

} // namespace Gui
