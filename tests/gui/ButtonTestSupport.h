#pragma once
// A small skin of button families, the click-sound hook as a recorder, and
// recorded mouse sequences played over a root container.
#include "GameDataFolder.h"
#include "GuiTestSupport.h"

#include "config/FrameValues.h"
#include "gui/Button.h"
#include "gui/GenericContainer.h"
#include "gui/InterfaceSound.h"
#include "gui/Skin.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace buttontest {

// An untextured sprite of w x h texels against the large reference screen.
inline std::string Part(const std::string& name, int width, int height)
{
    return "<sprite><name>" + name + "</name><uv_right val=\"" + std::to_string(width) + "\"/><uv_bottom val=\"" +
           std::to_string(height) + "\"/><relative val=\"1\"/></sprite>";
}
// The natural width of such a sprite, in GUI units.
inline float PartWidth(int width)
{
    return float(width - 1) * 100.0f / 1280.0f;
}
inline std::string Group(const std::string& name, const std::string& parts)
{
    return "<family><name>" + name + "</name>" + parts + "</family>";
}

// "Button" has every part of a push button and a toggle; "OnlyNormal" only
// its normal sprite and a plain frame family; "OnlyStroke" only the frame.
// Frame widths tell the looks apart: Left edges of 2..4 texels for the
// button's looks, 5 and 6 for the others, 7..9 for the down looks.
class ButtonSkin : public ::testing::Test {
protected:
    void SetUp() override
    {
        Gui::Skin::release();
        const std::string button =
            Part("Normal", 9, 9) + Part("Hover", 9, 9) + Part("Active", 9, 9) + Part("Down", 9, 9) +
            Part("DownHover", 9, 9) + Part("DownActive", 9, 9) +
            Group("Stroke", Group("Normal", Part("Left", 2, 1)) + Group("Hover", Part("Left", 3, 1)) +
                                Group("Active", Part("Left", 4, 1)) + Group("Down", Part("Left", 7, 1)) +
                                Group("DownHover", Part("Left", 8, 1)) + Group("DownActive", Part("Left", 9, 1)));
        m_data.Write("GUI/skin.xml", "<root><sprite><name>none</name></sprite>" + Group("Button", button) +
                                         Group("OnlyNormal", Part("Normal", 9, 9) + Group("Stroke", Part("Left", 5, 1))) +
                                         Group("OnlyStroke", Group("Stroke", Part("Left", 6, 1))) + "</root>");
    }
    void TearDown() override { Gui::Skin::release(); }

    testsupport::GameDataFolder m_data;
};

// Takes the click-sound hook for its life and records every sample played.
class ClickSounds {
public:
    ClickSounds() : m_saved(Gui::interfaceSoundHook())
    {
        s_pCurrent = this;
        Gui::setInterfaceSoundHook(&Record);
    }
    ~ClickSounds()
    {
        Gui::setInterfaceSoundHook(m_saved);
        s_pCurrent = nullptr;
    }
    ClickSounds(const ClickSounds&) = delete;
    ClickSounds& operator=(const ClickSounds&) = delete;

    std::vector<int> samples;
    std::function<void(int)> onPlay;

private:
    static void Record(int sample)
    {
        s_pCurrent->samples.push_back(sample);
        if (s_pCurrent->onPlay)
            s_pCurrent->onPlay(sample);
    }
    static inline ClickSounds* s_pCurrent = nullptr;
    Gui::InterfaceSoundHook m_saved;
};

// The bound root's game time, set by the test and put back afterwards.
class GameClock {
public:
    GameClock() : m_saved(CurrentFrame()) {}
    ~GameClock() { CurrentFrame() = m_saved; }
    GameClock(const GameClock&) = delete;
    GameClock& operator=(const GameClock&) = delete;

    void set(float seconds) { CurrentFrame().fGameTime = seconds; }

private:
    FrameValues m_saved;
};

inline char LookLetter(Gui::Button::STATE state)
{
    switch (state) {
    case Gui::Button::STATE::Normal:
        return 'N';
    case Gui::Button::STATE::Hover:
        return 'H';
    case Gui::Button::STATE::Active:
        return 'A';
    }
    return '?';
}

// A 100 x 100 root with the cursor and the focus holder; a script of words
// moves the cursor to a named point ("in" the placed widget, "out" of it,
// or a point the test names) or presses or releases the left button at the
// root, as the framework delivers them.
class MouseScript {
public:
    MouseScript() : root(Gui::GenericContainer::create())
    {
        root->setRect({0, 0, 100, 100});
        points["in"] = {15, 15};
        points["out"] = {50, 50};
    }

    // At (10, 10), 20 x 10 unless told otherwise.
    void place(Gui::Widget* pWidget, float2 at = {10, 10}, float2 size = {20, 10})
    {
        pWidget->setSizeRequest(size);
        root->addChild(pWidget, at, 0, false);
    }

    // Plays the words; after each, the letter that probe gives.
    template <class Probe>
    std::string run(const std::string& script, Probe probe)
    {
        std::istringstream words(script);
        std::string word, letters;
        while (words >> word) {
            if (word == "press") {
                root->send(Gui::WidgetEvent::LButtonPress);
            } else if (word == "release") {
                root->send(Gui::WidgetEvent::LButtonRelease);
            } else {
                const auto it = points.find(word);
                EXPECT_NE(it, points.end()) << word;
                if (it == points.end())
                    continue;
                cursor.position = it->second;
                root->sendMouseMove(it->second.x, it->second.y);
            }
            letters += probe();
        }
        return letters;
    }

    guitest::CursorStub cursor;
    guitest::FocusHolder focus;
    RefPtr<Gui::GenericContainer> root;
    std::map<std::string, float2> points;
};

} // namespace buttontest
