#pragma once
// The modal layers as the framework keeps them: every widget shown modal is
// put, centred, into a new whole-screen container on top of the others.
// Mouse input goes to the top layer whose widget is shown, else to the
// screen; the screen is drawn first and the layers over it.
#include "gui/GenericContainer.h"
#include "gui/GuiSignals.h"

#include <sigc++/sigc++.h>

#include <vector>

namespace guitest {

class ModalLayers {
public:
    ModalLayers()
    {
        m_request = Gui::modalRequest().connect([this](Gui::Widget* pWidget) { push(pWidget); });
    }
    ~ModalLayers() { m_request.disconnect(); }
    ModalLayers(const ModalLayers&) = delete;
    ModalLayers& operator=(const ModalLayers&) = delete;

    // The widget that takes the mouse: the top shown layer, else the screen.
    RefPtr<Gui::Widget> inputRoot(Gui::Widget& screen)
    {
        dropHidden();
        return layers.empty() ? RefPtr<Gui::Widget>(&screen) : RefPtr<Gui::Widget>(layers.back().Get());
    }
    void render(Gui::Widget& screen, Gui::Renderer& renderer)
    {
        dropHidden();
        screen.render(renderer);
        for (const RefPtr<Gui::GenericContainer>& layer : layers)
            layer->render(renderer);
    }
    size_t shown()
    {
        dropHidden();
        return layers.size();
    }

    std::vector<RefPtr<Gui::GenericContainer>> layers;

private:
    void push(Gui::Widget* pWidget)
    {
        RefPtr<Gui::GenericContainer> layer = Gui::GenericContainer::create();
        layer->setSizeRequest(100.0f, 100.0f);
        layer->addChildAnchored(pWidget, Gui::_PIVOT::Center, 0.0f, true);
        layers.push_back(layer);
    }
    // A layer whose widget was hidden, or taken away, ends.
    void dropHidden()
    {
        while (!layers.empty()) {
            Gui::GenericContainer& top = *layers.back();
            if (top.getNumChilds() > 0 && top.getChild(0)->visibleFlag())
                break;
            layers.pop_back();
        }
    }

    sigc::connection m_request;
};

} // namespace guitest
