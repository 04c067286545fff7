#pragma once
// A plain two-image bar: a back image over the full width and a front image
// over the scaler's share of it, each its own copy of "GreenSprite" drawn
// in a tint colour alone. Code creates it with colours and a size; layout
// files get it green over white at 0 x 0.

#include "gui/GenericContainer.h"

#include <cstdint>

namespace Gui {

class Image;

class PBar2 : public GenericContainer {
public:
    static constexpr uint32_t kDataBackColor = 0xFF00FF00;
    static constexpr uint32_t kDataFrontColor = 0xFFFFFFFF;
    // Scaler changes smaller than this are ignored.
    static constexpr float kScalerEpsilon = 0.000001f;

    // Built with the colours and the size; init is not run.
    static RefPtr<PBar2> create(uint32_t backColor, uint32_t frontColor, float width, float height);
    // Initialised as a bar from a layout file is.
    static RefPtr<PBar2> create();

    // The front image's share of the width; not clamped.
    void setScaler(float newScaler);
    float getScaler() const noexcept { return scaler; }
    void setColor(uint32_t backColor, uint32_t frontColor);
    Image* getBackImage() const noexcept { return back.Get(); }
    Image* getFrontImage() const noexcept { return front.Get(); }

    void onSizeChange() override;
    void init() override;
    void Transfer(EdaxArchive& ar) override;

protected:
    PBar2() = default;

private:
    void build(uint32_t backColor, uint32_t frontColor, float width, float height);

    float scaler = 1.0f;
    RefPtr<Image> back;
    RefPtr<Image> front;
};

} // namespace Gui
