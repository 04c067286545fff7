#pragma once
// An image of a texture handed to it directly rather than a skin sprite,
// drawn one texel per screen pixel; the video screen shows its frames
// through it. It can follow a texture reference kept by someone else, who
// switches the picture by putting another texture into it.

#include "gui/Image.h"
#include "render/API3DEffect.h"
#include "render/API3DResource.h"

namespace Gui {

class TextureView : public Image {
public:
    using TextureRef = RefPtr<API3DBaseTexture>;

    ~TextureView() override;
    static RefPtr<TextureView> create();

    void render(Renderer& renderer) override;
    // Without a technique the GUI's plain one draws it. Showing any texture
    // but the followed reference itself stops following it.
    virtual void setTexture(const TextureRef& texture, bool resize, const RefPtr<API3DEffect>& technique);
    virtual void setTextureFile(const StringA& name, bool resize, const RefPtr<API3DEffect>& technique);
    virtual TextureRef getTexture() const;
    virtual void setTechnique(const RefPtr<API3DEffect>& technique);
    virtual RefPtr<API3DEffect> getTechnique() const;
    using Image::setTexture;

    // Follows the reference, which must outlive the view or be let go first
    // (a null source lets go).
    void setTextureSource(const TextureRef* pSource, bool resize, const RefPtr<API3DEffect>& technique);
    const TextureRef* getTextureSource() const noexcept { return textureSource; }

protected:
    TextureView() = default;

private:
    const TextureRef* textureSource = nullptr;
    bool sourceResize = false;
};

} // namespace Gui
