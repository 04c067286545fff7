#pragma once
#include "core/RefPtr.h"
#include "core/StringA.h"
#include "core/Vector.h"
#include "gui/Button.h"
#include "gui/GenericContainer.h"
#include "gui/Label.h"

#include <sigc++/sigc++.h>

#include <cstdint>

namespace Gui {

// The yes/no confirmation box of the in-game dialogs: a framed 50 x 20 box
// with a question over a YES and a NO button. Built once; each question
// sets the text and what YES does.
struct MessageBox {
    static constexpr float kWidth = 50.0f;
    static constexpr float kHeight = 20.0f;
    // The question's area: the box's upper part.
    static constexpr float kTextHeight = kHeight * 0.7f;
    static constexpr float kBorderWidth = 0.3f;
    // Interface sounds of the buttons.
    static constexpr SoundEngineDetails::SOUND_SAMPLE kYesSound = SoundEngineDetails::ClickDown;
    static constexpr SoundEngineDetails::SOUND_SAMPLE kNoSound = SoundEngineDetails::ClickUp;

    RefPtr<GenericContainer> box;
    RefPtr<Label> text;
    RefPtr<Button> yes;
    RefPtr<Button> no;

    static MessageBox build();
    // A notice: the same box with the text (a dictionary key) over one OK
    // button in the middle, whose click hides the box; no NO button.
    static MessageBox buildNotice(const char* pszKey);
    // Shows such a notice over the page on screen, in a darkened layer, until
    // the player closes it.
    static void tell(const char* pszKey);

    // The question (a dictionary key) and YES's answer: its click hides the
    // box and then runs the action; earlier answers are forgotten.
    void ask(const char* pszQuestion, const sigc::slot<void()>& action);

    // Where a button of the given size goes in the box (its top-left
    // corner): YES left of the centre, NO right of it (side -1 or 1).
    static float2 buttonPlace(float2 buttonSize, float side);
};

} // namespace Gui
