// A container's frame from a skin family of the game data: the border widths
// its edge sprites imply, and the eight sprites drawn around the container.
#include "GameDataFolder.h"

#include "gui/GenericContainer.h"
#include "gui/Renderer.h"
#include "gui/Skin.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Part(const std::string& name, int width, int height)
{
    // An untextured sprite measures its rectangle in 1 x 1 texels against
    // the large reference screen: width x 100 / 1280 by height x 100 / 960.
    return "<sprite><name>" + name + "</name><uv_right val=\"" + std::to_string(width) + "\"/><uv_bottom val=\"" +
           std::to_string(height) + "\"/><relative val=\"1\"/></sprite>";
}

class ContainerFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        Gui::Skin::release();
        m_data.Write("GUI/skin.xml", "<root><sprite><name>none</name></sprite><family><name>Frame</name>" +
                                         Part("Left", 2, 1) + Part("Top", 1, 3) + Part("Right", 4, 1) +
                                         Part("Bottom", 1, 5) + Part("TopLeft", 2, 3) + Part("TopRight", 4, 3) +
                                         Part("BottomLeft", 2, 5) + Part("BottomRight", 4, 5) +
                                         "</family><family><name>Half</name>" + Part("Left", 2, 1) +
                                         "</family></root>");
    }
    void TearDown() override { Gui::Skin::release(); }

    testsupport::GameDataFolder m_data;
};

TEST_F(ContainerFrame, TheStrokeFamilySetsTheBordersAndDrawsEightSprites)
{
    RefPtr<Gui::GenericContainer> container = Gui::GenericContainer::create();
    container->setRect({10, 10, 60, 40});
    container->setStrokeFamily("Frame", true);
    // Natural widths are (uv width - 1) x 100 / 1280, heights (uv height - 1) x 100 / 960.
    EXPECT_FLOAT_EQ(container->leftBorderWidth(), 100.0f / 1280.0f);
    EXPECT_FLOAT_EQ(container->topBorderWidth(), 200.0f / 960.0f);
    EXPECT_FLOAT_EQ(container->rightBorderWidth(), 300.0f / 1280.0f);
    EXPECT_FLOAT_EQ(container->bottomBorderWidth(), 400.0f / 960.0f);

    Gui::Renderer renderer(nullptr);
    renderer.beginFrame();
    container->renderFrame(renderer);
    EXPECT_EQ(renderer.queuedQuads(), 8u);

    // The same name again leaves the borders alone.
    container->setBorderWidth(1.0f);
    container->setStrokeFamily("Frame", true);
    EXPECT_FLOAT_EQ(container->leftBorderWidth(), 1.0f);

    // Parts the family lacks are not drawn and border nothing.
    container->setStrokeFamily("Half", true);
    EXPECT_FLOAT_EQ(container->topBorderWidth(), 0.0f);
    renderer.beginFrame();
    container->renderFrame(renderer);
    EXPECT_EQ(renderer.queuedQuads(), 1u);

    container->setStrokeFamily("", true);
    renderer.beginFrame();
    container->renderFrame(renderer);
    EXPECT_EQ(renderer.queuedQuads(), 0u);
}

} // namespace
