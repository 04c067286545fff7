/*
 * Declares a HUD widget that is driven through setters and lets other code reach its parts through
 * getters. The reload and heat bars have parallel sets of members, and a Bar gathers pointers to
 * one such set, so one group of static helpers can serve both. Construction goes through create(),
 * because the constructor is protected. The getters hand out plain pointers taken from the panel's
 * RefPtr members, so the caller gets no ownership.
 */
#pragma once
#include "gui/Bin.h"

#include <cstdint>

namespace Gui {

class GenericContainer;
class Image;
class Label;
class VBox;

// One weapon station of the player's boat in the first-person HUD: the
// ammunition count, slash and reserve with the kind's icon, and below them
// a reload bar and a heat bar, each a fill revealed from the right by a
// window that slides over it.
class WeaponPanel : public Bin {
public:
    // Kinds, as the context set-up hands them out.
    static constexpr int32_t kTorpedoes = 0;
    static constexpr int32_t kMines = 1;
    static constexpr int32_t kBombs = 2;
    static constexpr int32_t kSmoke = 3;
    static constexpr int32_t kLightGun = 4;
    static constexpr int32_t kHeavyGun = 5;
    static constexpr int32_t kSearchlight = 6;
    // Doubles as the starting value of m_nKind, so a new panel reports no weapon until a kind is
    // set.
    static constexpr int32_t kNothing = 7;
    static constexpr int32_t kMaxShown = 9999;
    static constexpr int32_t kNoReserve = -1;

    static RefPtr<WeaponPanel> create();
    // Declared without a body here because the RefPtr members point to widget types that this
    // header only forward-declares.
    ~WeaponPanel() override;

    void init() override;

    void setWeaponKind(int32_t kind);
    void setAmmoCount(int32_t count, bool asPercent);
    void setAmmoReserve(int32_t reserve);
    void setReloadProgress(float fraction);
    void setHeat(float fraction);

    int32_t getWeaponKind() const noexcept { return m_nKind; }
    Label* getCountLabel() const noexcept { return m_pCountLabel.Get(); }
    Label* getSlashLabel() const noexcept { return m_pSlashLabel.Get(); }
    Label* getReserveLabel() const noexcept { return m_pReserveLabel.Get(); }
    Image* getIcon() const noexcept { return m_pIcon.Get(); }
    GenericContainer* getRoot() const noexcept { return m_pRoot.Get(); }
    GenericContainer* getReloadWindow() const noexcept { return m_pReloadWindow.Get(); }
    GenericContainer* getReloadFrame() const noexcept { return m_pReloadFrame.Get(); }
    GenericContainer* getHeatFrame() const noexcept { return m_pHeatFrame.Get(); }
    Image* getReloadFill() const noexcept { return m_pReloadFill.Get(); }
    GenericContainer* getAmmoWidget() const noexcept { return m_pAmmoWidget.Get(); }

protected:
    WeaponPanel() = default;

private:
    // The five parts of one bar.
    struct Bar {
        // A pointer to the panel's RefPtr rather than a copy of it, so a helper can fill or
        // replace the member itself. A Bar owns nothing and must not outlive its panel.
        RefPtr<Image>* back;
        RefPtr<Image>* fill;
        RefPtr<GenericContainer>* window;
        RefPtr<GenericContainer>* inner;
        RefPtr<GenericContainer>* frame;
        // Points to a float of the panel, so a position written through the Bar lasts after the
        // Bar is gone.
        float* windowX;
        float* innerX;
    };
    Bar reloadBar();
    Bar heatBar();
    // Being static, this and the bar helpers below have no panel of their own and reach its parts
    // through the Bar they are given.
    static void buildBar(const Bar& bar);
    static void emptyBar(const Bar& bar);
    static void showBarSprites(const Bar& bar, const char* back, const char* fill);
    static void sizeBarContainers(const Bar& bar, float2 size);
    static void hideBarImages(const Bar& bar);
    static void restPositions(const Bar& bar);
    static void setBarFraction(const Bar& bar, float fraction);
    void setShownSize(float heightShare);
    void emptyLabels();

    RefPtr<Image> m_pReloadBack;
    RefPtr<Image> m_pReloadFill;
    RefPtr<GenericContainer> m_pReloadWindow;
    RefPtr<GenericContainer> m_pReloadInner;
    RefPtr<GenericContainer> m_pReloadFrame;
    RefPtr<Image> m_pHeatBack;
    RefPtr<Image> m_pHeatFill;
    RefPtr<GenericContainer> m_pHeatWindow;
    RefPtr<GenericContainer> m_pHeatInner;
    RefPtr<GenericContainer> m_pHeatFrame;
    RefPtr<GenericContainer> m_pIconHolder;
    RefPtr<GenericContainer> m_pRoot;
    RefPtr<Label> m_pCountLabel;
    RefPtr<Label> m_pSlashLabel;
    RefPtr<Label> m_pReserveLabel;
    RefPtr<Image> m_pIcon;
    int32_t m_nKind = kNothing;
    float m_fReloadWindowX = 0.0f;
    float m_fReloadInnerX = 0.0f;
    float m_fHeatWindowX = 0.0f;
    float m_fHeatInnerX = 0.0f;
    RefPtr<GenericContainer> m_pAmmoWidget;
    RefPtr<VBox> m_pColumn;
};

} // namespace Gui
