#pragma once
#include "gui/Widget.h"

#include <cstdint>

namespace Gui {

class Sprite;

// The mouse pointer of the GUI: which buttons are down, one of the pointer
// looks of the skin with its hot spot at the top-left corner, and an
// optional hint widget that follows at the pointer image's lower right.
// The cursor initialised last answers the process-wide position and cursor
// queries.
class Cursor : public Widget {
public:
    enum APPEARANCE : int32_t {
        Arrow = 0,
        AttackGun = 1,
        AttackTorpedo = 2,
        AttackMine = 3,
        AttackRocket = 4,
        NavpAdd = 5,
        NavpDel = 6,
        Shield = 7,
        Hand = 8,
        KeepHand = 9,
    };

    ~Cursor() override;
    static RefPtr<Cursor> create();

    // A left release that is not the second of a double click.
    sigc::signal<void()> signalClick;

    // The skin sprite of a look; empty for a value that is no look.
    static StringA spriteNameOf(int32_t appearance);

    void render(Renderer& renderer) override;
    // The pointer image's size, so that the widget covers the image.
    float optimalWidth(float height) override;
    float optimalHeight(float width) override;
    void onLButtonPress() override { leftPressed = true; }
    void onLButtonRelease() override { leftPressed = false; }
    void onMButtonPress() override { middlePressed = true; }
    void onMButtonRelease() override { middlePressed = false; }
    void onRButtonPress() override { rightPressed = true; }
    void onRButtonRelease() override { rightPressed = false; }
    void init() override;

    // Moves the pointer and its hint with it.
    void setPosition(float2 point);
    void setBuddy(Widget* pBuddy);
    Widget* getBuddy() const noexcept { return buddy.Get(); }

    // Records the look (and the one before) and shows it.
    void setAppearance(int32_t appearance);
    int32_t getAppearance() const noexcept { return appearance; }
    int32_t getPreviousAppearance() const noexcept { return previousAppearance; }
    // Shows the look without recording it; a value that is no look keeps
    // the present sprite.
    void applyAppearance(int32_t appearance);
    const StringA& spriteName() const noexcept;

    // Asks that views which play without a pointer leave it shown.
    void requestVisible(bool flag) noexcept { visibleRequest = flag; }
    bool getVisibilityRequest() const noexcept { return visibleRequest; }

    bool isLMousePressed() const noexcept { return leftPressed; }
    bool isRMousePressed() const noexcept { return rightPressed; }
    bool isMMousePressed() const noexcept { return middlePressed; }

    // The pointer image's size on screen; the hint sits this far from the
    // hot spot.
    float2 spriteSize() const;

protected:
    Cursor() = default;

private:
    void placeBuddy();
    RefPtr<Widget> self();

    bool leftPressed = false;
    bool visibleRequest = false;
    bool rightPressed = false;
    bool middlePressed = false;
    int32_t appearance = Arrow;
    int32_t previousAppearance = Arrow;
    // One of the look names; none before the first look.
    const StringA* spriteNameHeld = nullptr;
    // Owned by the skin; none before the first look.
    const Sprite* sprite = nullptr;
    RefPtr<Widget> buddy;
};

} // namespace Gui
