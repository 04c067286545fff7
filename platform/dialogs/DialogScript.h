#pragma once
#include <vector>

namespace dialogs {

// Drives a dialog without a person: each action is applied before the frame
// of its number is drawn, as if the user had done it.
struct DialogAction {
    enum class Kind { Select, SetCheck, PressOk, PressCancel };
    int frame = 0;
    Kind kind = Kind::PressOk;
    int controlId = 0;
    int value = 0; // Select: item index; SetCheck: 0 or 1
};

struct DialogScript {
    std::vector<DialogAction> actions;
    bool IsEmpty() const { return actions.empty(); }
};

} // namespace dialogs
