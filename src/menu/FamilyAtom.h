#pragma once
#include "core/StringA.h"
#include "core/Vector.h"
#include "edax/EdaxStruct.h"

namespace Gui {

// The look of a screen that the skin file can change: offsets of its texts,
// the texts themselves and the progress bar's size and place. The loading
// screen reads the entry named "Loading".
struct FamilyAtom : EdaxStruct {
    StringA name;
    float2 pressAnyKeyDelta{0.0f, 0.0f};
    float2 loadingDelta{0.0f, 0.0f};
    StringA pressAnyKeyText;
    StringA loadingText;
    StringA progressBarText;
    float2 progressBarSize{0.0f, 0.0f};
    float2 progressBarPos{0.0f, 0.0f};

    void Transfer(EdaxArchive& ar) override;
    // Every number is finite (the reader refuses any other).
    bool isFinite() const;
};

} // namespace Gui
