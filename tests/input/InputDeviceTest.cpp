// The input devices under Xvfb, fed with synthetic SDL events.
#include "platform/input/InputClock.h"
#include "platform/input/InputDevice.h"
#include "platform/window/Dxut.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

using dinput::DeviceKind;
using dinput::InputDevice;
using dinput::ObjectData;
using dinput::Result;

// The tick source is a plain function pointer and cannot capture the fixture, so the fake time is
// a global that SetUp puts back to 1000.
uint32_t g_ticks = 0;
uint32_t FakeTicks() { return g_ticks; }

// Each test runs with its own window and a clock that moves only when the test changes g_ticks.
// Focus and input are synthetic SDL events, so a test must call Focus(true) before it can expect
// Acquire to succeed.
class InputDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dxut::Init({"-windowed"})) << dxut::LastError();
        ASSERT_TRUE(dxut::CreateWindow("Korvane")) << dxut::LastError();
        m_window = dxut::GetHWND();
        g_ticks = 1000;
        dinput::SetTickSource(&FakeTicks);
    }
    // The tick source and the SDL event queue outlive the fixture, so both are cleared here;
    // otherwise events left by one test could reach the next.
    void TearDown() override {
        dinput::SetTickSource(nullptr);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        dxut::Reset();
    }

    // Announces a focus change for the window by event only; the real keyboard focus of the
    // display is not touched.
    void Focus(bool gained) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = SDL_GetWindowID(m_window);
        e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
        SDL_PushEvent(&e);
    }
    // Only the scan code is filled in and the key symbol stays 0, so the device has to work from
    // physical keys.
    static void Key(SDL_Scancode code, bool down, bool repeat = false) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat ? 1 : 0;
        e.key.keysym.scancode = code;
        SDL_PushEvent(&e);
    }
    // count goes in as the room in the array and comes back as the number of events written, to
    // which the vector is then cut. The result is checked with EXPECT, so the events are returned
    // even when it differs.
    static std::vector<ObjectData> Read(InputDevice& device, Result expected = Result::Ok) {
        std::vector<ObjectData> events(dinput::kBufferSize);
        uint32_t count = dinput::kBufferSize;
        EXPECT_EQ(device.GetDeviceData(events.data(), count), expected);
        events.resize(count);
        return events;
    }

    SDL_Window* m_window = nullptr;
};

TEST_F(InputDeviceTest, KeyboardBuffersScanCodesWithStampsOnlyWhileFocused) {
    auto keyboard = InputDevice::Create(DeviceKind::Keyboard, m_window);
    ASSERT_TRUE(keyboard);
    EXPECT_FALSE(keyboard->Acquire()) << "a window without the focus gives no input";
    // Pressed while the device is not acquired: the read must report the loss, and the event must
    // not show up among the three counted later.
    Key(SDL_SCANCODE_A, true);
    Read(*keyboard, Result::InputLost);

    Focus(true);
    ASSERT_TRUE(keyboard->Acquire());
    Key(SDL_SCANCODE_A, true);
    Key(SDL_SCANCODE_A, true, true); // auto-repeat is not a device event
    // The clock moves before anything is read, yet the first A must keep the stamp 1000: events
    // are stamped when they arrive, not when they are read.
    g_ticks = 1020;
    Key(SDL_SCANCODE_LEFT, true);
    Key(SDL_SCANCODE_A, false);
    // A key without a scan code has no offset to report, so it adds no event. With the auto-repeat
    // dropped too, five pushes leave three events.
    Key(SDL_SCANCODE_UNKNOWN, true);

    const auto events = Read(*keyboard);
    ASSERT_EQ(events.size(), 3u);
    // Offsets are DirectInput key codes: 0x1E for A and 0xCB for the left arrow. Data is 0x80 for
    // a press and 0 for a release.
    const struct { uint32_t offset, data, stamp; } expected[] = {{0x1E, 0x80, 1000}, {0xCB, 0x80, 1020}, {0x1E, 0, 1020}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(events[i].offset, expected[i].offset) << i;
        EXPECT_EQ(events[i].data, expected[i].data) << i;
        EXPECT_EQ(events[i].timeStamp, expected[i].stamp) << i;
        if (i > 0) {
            // The last two events share the stamp 1020, so only the sequence number gives their
            // order.
            EXPECT_GT(events[i].sequence, events[i - 1].sequence);
        }
    }
    EXPECT_TRUE(Read(*keyboard).empty()) << "a read empties the buffer";

    dinput::KeyboardState state{};
    // Reading the buffer does not touch the key state: the left arrow is still held, while A has
    // been released.
    ASSERT_EQ(keyboard->GetDeviceState(state), Result::Ok);
    EXPECT_EQ(state.keys[0xCB], 0x80);
    EXPECT_EQ(state.keys[0x1E], 0);
    // The argument's type picks the kind of state, and a keyboard refuses to fill a mouse state.
    dinput::MouseState wrongKind{};
    EXPECT_EQ(keyboard->GetDeviceState(wrongKind), Result::NoDevice);
}

TEST_F(InputDeviceTest, MoreThanABufferOfEventsReportsOverflowAndKeepsTheOldest) {
    auto keyboard = InputDevice::Create(DeviceKind::Keyboard, m_window);
    Focus(true);
    ASSERT_TRUE(keyboard && keyboard->Acquire());
    // 65 presses and releases make 130 events, which must stay above kBufferSize for this test to
    // mean anything. They alternate, so a full buffer of even size starts with a press and ends
    // with a release.
    for (int i = 0; i < 65; ++i) {
        Key(SDL_SCANCODE_B, true);
        Key(SDL_SCANCODE_B, false);
    }
    const auto events = Read(*keyboard, Result::BufferOverflow);
    ASSERT_EQ(events.size(), dinput::kBufferSize);
    EXPECT_EQ(events.front().data, 0x80u);
    EXPECT_EQ(events.back().data, 0u);
    EXPECT_TRUE(Read(*keyboard, Result::Ok).empty()) << "the flag clears with the read that reports it";
}

TEST_F(InputDeviceTest, LosingTheFocusLosesTheDeviceUntilReacquiredWithAFreshState) {
    auto keyboard = InputDevice::Create(DeviceKind::Keyboard, m_window);
    auto mouse = InputDevice::Create(DeviceKind::Mouse, m_window);
    Focus(true);
    ASSERT_TRUE(keyboard && mouse && keyboard->Acquire() && mouse->Acquire());
    // No release is ever sent for this key; the state checked at the end must drop it all the
    // same.
    Key(SDL_SCANCODE_SPACE, true);
    Focus(false);
    EXPECT_FALSE(keyboard->IsAcquired());
    // One focus event takes both devices away, and each reports the loss on its own read.
    Read(*keyboard, Result::InputLost);
    Read(*mouse, Result::InputLost);
    EXPECT_FALSE(keyboard->Acquire());
    Key(SDL_SCANCODE_Q, true); // another window's key

    Focus(true);
    // Getting the focus back is not enough: the device has to be acquired again before it delivers
    // anything.
    ASSERT_TRUE(keyboard->Acquire());
    EXPECT_TRUE(Read(*keyboard).empty()) << "nothing from before the loss or from another window";
    dinput::KeyboardState state{};
    ASSERT_EQ(keyboard->GetDeviceState(state), Result::Ok);
    EXPECT_EQ(state.keys[0x39], 0) << "space was released while away";
    EXPECT_EQ(state.keys[0x10], 0);
}

TEST_F(InputDeviceTest, MouseGivesRelativeCountsWheelAndButtonsInDirectInputOrder) {
    auto mouse = InputDevice::Create(DeviceKind::Mouse, m_window);
    Focus(true);
    ASSERT_TRUE(mouse && mouse->Acquire());
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.xrel = 5;
    e.motion.yrel = -3;
    SDL_PushEvent(&e);
    e = {};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = -1;
    SDL_PushEvent(&e);
    // Buttons are pushed as left, right, middle, and DirectInput numbers them 0, 1, 2 in that
    // order. SDL numbers middle 2 and right 3, so the device must swap the two. The button state
    // field stays 0 even here, so only the event type tells a press from a release.
    for (uint8_t b : {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE, SDL_BUTTON_X1, SDL_BUTTON_X2}) {
        e = {};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = b;
        SDL_PushEvent(&e);
    }
    // The event still holds X2 from the loop's last turn, so changing the type is enough.
    e.type = SDL_MOUSEBUTTONUP; // X2 up
    SDL_PushEvent(&e);

    const auto events = Read(*mouse);
    // One motion event becomes two records, X before Y, and one wheel step becomes 120 counts.
    // Data is unsigned, so negative counts are cast back before comparing.
    const std::vector<std::pair<uint32_t, int32_t>> expected = {
        {dinput::kMouseX, 5}, {dinput::kMouseY, -3}, {dinput::kMouseZ, -120},
        {dinput::kMouseButton0 + 0, 0x80}, {dinput::kMouseButton0 + 1, 0x80}, {dinput::kMouseButton0 + 2, 0x80},
        {dinput::kMouseButton0 + 3, 0x80}, {dinput::kMouseButton0 + 4, 0x80}, {dinput::kMouseButton0 + 4, 0}};
    ASSERT_EQ(events.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(events[i].offset, expected[i].first) << i;
        EXPECT_EQ(static_cast<int32_t>(events[i].data), expected[i].second) << i;
    }
    dinput::MouseState state{};
    ASSERT_EQ(mouse->GetDeviceState(state), Result::Ok);
    EXPECT_EQ(state.x, 5);
    EXPECT_EQ(state.z, -120);
    EXPECT_EQ(state.buttons[3], 0x80);
    EXPECT_EQ(state.buttons[4], 0);
    // Movement is relative and starts again from zero after each state read, unlike the buttons,
    // which keep their position.
    ASSERT_EQ(mouse->GetDeviceState(state), Result::Ok);
    EXPECT_EQ(state.x, 0) << "counts are those since the last state read";
}

TEST_F(InputDeviceTest, NoControllerMeansNoJoystickAndNoWindowNoDevice) {
    EXPECT_FALSE(InputDevice::Create(DeviceKind::Keyboard, nullptr));
    SDL_InitSubSystem(SDL_INIT_JOYSTICK);
    // A machine with a real controller attached would rightly create a device, so the check
    // applies only when SDL finds none.
    if (SDL_NumJoysticks() == 0) {
        EXPECT_FALSE(InputDevice::Create(DeviceKind::Joystick, m_window));
    }
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

TEST_F(InputDeviceTest, VirtualControllerGivesScaledAxesSlidersHatsAndButtons) {
    // SDL drops joystick input while none of its windows has the keyboard focus, and the synthetic
    // focus event does not give it. The hint lets the input through.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0);
    // The controller has 8 axes, 32 buttons and 4 hats, so the indices 7, 31 and 2 used below are
    // in range.
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 8, 32, 4);
    ASSERT_GE(index, 0) << SDL_GetError();
    // The test opens device 0 and so works only if the virtual controller got that index.
    if (index != 0)
        GTEST_SKIP() << "a real controller comes first";
    {
        // The inner block destroys the device before the controller is detached and the subsystem
        // closed.
        auto joystick = InputDevice::Create(DeviceKind::Joystick, m_window);
        Focus(true);
        ASSERT_TRUE(joystick && joystick->Acquire());
        // SDL shares one joystick among all opens of the same index, so values set through this
        // handle reach the device under test. This open needs its own close.
        SDL_Joystick* virt = SDL_JoystickOpen(0);
        ASSERT_TRUE(virt);
        SDL_JoystickSetVirtualAxis(virt, 0, 32767);
        SDL_JoystickSetVirtualAxis(virt, 5, -32768);
        SDL_JoystickSetVirtualAxis(virt, 7, 16384);
        SDL_JoystickSetVirtualHat(virt, 2, SDL_HAT_RIGHT);
        SDL_JoystickSetVirtualButton(virt, 31, SDL_PRESSED);
        // Virtual values take effect only on an update. Updating once with the hat right and once
        // with it centred makes two changes: the state shows just the last, the buffer must hold
        // both.
        SDL_JoystickUpdate();
        SDL_JoystickSetVirtualHat(virt, 2, SDL_HAT_CENTERED);
        SDL_JoystickUpdate();

        dinput::JoystickState state{};
        ASSERT_EQ(joystick->GetDeviceState(state), Result::Ok);
        // Axes are scaled to -10000..10000: 16384 * 10000 / 32767 is about 5000. Axis 7 arrives as
        // the second slider.
        EXPECT_EQ(state.axes[0], 10000);
        EXPECT_EQ(state.axes[5], -10000);
        EXPECT_EQ(state.sliders[1], 5000);
        EXPECT_EQ(state.buttons[31], 0x80);
        EXPECT_EQ(state.pov[2], dinput::kPovCentred);

        bool sawEast = false, sawCentred = false;
        for (const ObjectData& ev : Read(*joystick)) {
            // Each hat takes 4 bytes, so hat 2 is at offset 8. Directions are in hundredths of a
            // degree, which makes right 9000; any other value is counted as centred.
            if (ev.offset == dinput::kJoyPov0 + 8)
                (ev.data == 9000 ? sawEast : sawCentred) = true;
        }
        EXPECT_TRUE(sawEast);
        EXPECT_TRUE(sawCentred);
        SDL_JoystickClose(virt);
    }
    SDL_JoystickDetachVirtual(index);
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

} // namespace
