// The input manager fed with synthetic SDL events under Xvfb.
#include "config/FMIDeflection.h"
#include "config/FMIKey.h"
#include "config/Forum.h"
#include "config/ForumReader.h"
#include "config/InputHold.h"
#include "config/InputSystem.h"
#include "core/ObjectIdCounter.h"
#include "core/XmlDocument.h"
#include "platform/input/InputClock.h"
#include "platform/window/Dxut.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Key codes in DirectInput numbering, as the bindings use them. Key() knows only these three, so a
// test that needs another key must extend its table.
constexpr int32_t kSpace = 0x39, kA = 0x1E, kD = 0x20;

// The tick source and the frame time source are plain function pointers, so their state has to
// live in globals. SetUp resets both for each test.
uint32_t g_ticks = 0;
InputSystem::FrameTimes g_times;
uint32_t FakeTicks() { return g_ticks; }
InputSystem::FrameTimes FakeTimes() { return g_times; }

struct KeyMsg {
    uint32_t code;
    int32_t state;
    bool operator==(const KeyMsg&) const = default;
};
// Has no equality operator, unlike KeyMsg: the values come from float sums and are compared field
// by field with a tolerance.
struct AxisMsg {
    uint32_t command;
    float value;
    float delta;
};

class InputSystemTest : public ::testing::Test {
protected:
    // A failed ASSERT here skips the test body but not TearDown, so TearDown has to cope with an
    // m_input that was never created.
    void SetUp() override {
        ASSERT_TRUE(dxut::Init({"-windowed"})) << dxut::LastError();
        ASSERT_TRUE(dxut::CreateWindow("Korvane")) << dxut::LastError();
        dinput::SetTickSource(&FakeTicks);
        InputSystem::SetFrameTimesSource(&FakeTimes);
        g_ticks = 1000;
        // The numbers agree with each other as a frame that ends at 1.0 s, began at 0.98 s and
        // lasted 0.02 s. Frame() never advances them; a test that needs other times assigns
        // g_times itself.
        g_times = {1.0f, 0.98f, 0.02f};
        m_block.m_dwChannel = ObjectIdCounter::Next();
    }
    // The claim source, the two holds and the time sources are static and would leak into the next
    // test. The manager goes before the bus is cleared and the window reset, and the flush keeps
    // events still queued from reaching the next test's window.
    void TearDown() override {
        InputSystem::SetPointerClaimSource(nullptr);
        InputHold::SetKeyboardHeld(false);
        InputHold::SetMouseHeld(false);
        m_input.reset();
        m_forum.Clear();
        InputSystem::SetFrameTimesSource(nullptr);
        dinput::SetTickSource(nullptr);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        dxut::Reset();
    }

    // Creates the input manager, gives the window the focus and runs the
    // frame that acquires the devices.
    void Start() {
        m_input = std::make_unique<InputSystem>();
        m_input->AddBlock(&m_block);
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        // The event carries the real window's id, so that it counts as a focus change of the
        // game's own window.
        e.window.windowID = SDL_GetWindowID(dxut::GetHWND());
        e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
        SDL_PushEvent(&e);
        Frame();
    }
    // One 20 ms frame: input step, then the bus update.
    void Frame(uint32_t ms = 20) {
        // Events pushed before this call keep the old tick, so a key pressed just before Frame()
        // counts as held for the whole frame. The bus update comes after the input step so that
        // what the step posted can be read as soon as Frame() returns.
        g_ticks += ms;
        m_input->Update();
        m_forum.Update(g_times.fRealTime);
    }
    static void Key(int32_t dik, bool down) {
        static const std::pair<int32_t, SDL_Scancode> table[] = {
            {kSpace, SDL_SCANCODE_SPACE}, {kA, SDL_SCANCODE_A}, {kD, SDL_SCANCODE_D}};
        // Zeroed, so a code missing from the table is sent as SDL_SCANCODE_UNKNOWN, which is 0,
        // and not as a random key.
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        for (const auto& [code, sc] : table)
            if (code == dik)
                e.key.keysym.scancode = sc;
        SDL_PushEvent(&e);
    }
    static void MouseMove(int dx) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        // Only the relative movement is filled in; the tests express all mouse motion in these
        // counts.
        e.motion.xrel = dx;
        SDL_PushEvent(&e);
    }
    static void MouseButton(uint8_t button, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        // Takes SDL's button number, which differs from the manager's code: SDL_BUTTON_LEFT is
        // expected back as IMOUSE_KEY0 and SDL_BUTTON_RIGHT as IMOUSE_KEY0 + 1.
        e.button.button = button;
        SDL_PushEvent(&e);
    }
    // Consumes the block channel's key messages.
    static std::vector<KeyMsg> Keys(uint32_t channel) {
        // The kind is checked before the cast, since one channel can carry key and deflection
        // messages; other kinds are read past and not returned.
        std::vector<KeyMsg> out;
        ForumReader reader(channel);
        ForumKind kind;
        CForumMessage* m;
        while (reader.Next(kind, m))
            if (kind == FCOM_INPUT_KEY)
                out.push_back({static_cast<CFMIKey*>(m)->m_dwCode, static_cast<CFMIKey*>(m)->m_nState});
        return out;
    }
    static std::vector<AxisMsg> Axes(uint32_t channel) {
        // Reading uses the messages up, so several tests call this and drop the result just to
        // empty the channel before the frame they want to look at.
        std::vector<AxisMsg> out;
        ForumReader reader(channel);
        ForumKind kind;
        CForumMessage* m;
        while (reader.Next(kind, m))
            if (kind == FCOM_INPUT_DEFLECTION) {
                const auto* d = static_cast<CFMIDeflection*>(m);
                out.push_back({d->m_dwCommand, d->m_fValue, d->m_fDelta});
            }
        return out;
    }

    // Members are destroyed from the last to the first, so the manager goes before the block whose
    // address it was given and before the bus. Keep this order.
    Forum m_forum;
    INPUT_BLOCK m_block;
    std::unique_ptr<InputSystem> m_input;
};

TEST_F(InputSystemTest, KeyBindingsPostOnChangesAndStickyOnesToggleOnRelease) {
    m_block.m_aKey.Add(INPUT_KEY(100, kSpace));
    INPUT_KEY sticky(101, kSpace);
    // Or-ed in, so the flags set by the constructor stay.
    sticky.m_dwBehaviour |= IB_STICKY;
    m_block.m_aKey.Add(sticky);
    INPUT_BLOCK other;
    other.m_dwChannel = ObjectIdCounter::Next();
    // This mask is what brings the block copies of the raw keyboard events; m_block keeps its
    // default and receives only its bindings' commands.
    other.m_dwDeviceMask = INPUT_DEVICE_KEYBOARD;
    other.m_aKey.Add(INPUT_KEY(102, kSpace));
    Start();
    m_input->AddBlock(&other);
    m_input->AddBlock(&other); // once only

    Key(kSpace, true);
    Key(kSpace, true); // a second press while held changes nothing
    Frame();
    EXPECT_EQ(m_input->GetInputValue(kSpace), 1);
    EXPECT_EQ(Keys(m_block.m_dwChannel), (std::vector<KeyMsg>{{100, 1}}));
    // Events are handled one at a time: the first press gives its raw copy and then command 102,
    // the second press only a raw copy because the key was already down. A block registered twice
    // would show each entry doubled.
    EXPECT_EQ(Keys(other.m_dwChannel), (std::vector<KeyMsg>{{kSpace, 1}, {102, 1}, {kSpace, 1}}))
        << "raw copies for the device mask, then the binding";
    const std::vector<KeyMsg> raw = Keys(Forum::kInputChannel);
    EXPECT_EQ(raw, (std::vector<KeyMsg>{{kSpace, 1}, {kSpace, 1}}));

    Key(kSpace, false);
    Frame();
    // The sticky binding ignored the press and flips on the release, from 0 to 1; the plain one
    // follows the key.
    EXPECT_EQ(Keys(m_block.m_dwChannel), (std::vector<KeyMsg>{{100, 0}, {101, 1}}));
    Key(kSpace, true);
    Key(kSpace, false);
    Frame();
    // Press and release inside one frame are both seen: the plain binding posts 1 and 0, and the
    // sticky one flips back to 0 on the release.
    EXPECT_EQ(Keys(m_block.m_dwChannel), (std::vector<KeyMsg>{{100, 1}, {100, 0}, {101, 0}}));
    // The release of the frame before was not read from this channel, yet it is not listed: the
    // raw channel shows just this frame's two events.
    EXPECT_EQ(Keys(Forum::kInputChannel), (std::vector<KeyMsg>{{kSpace, 1}, {kSpace, 0}}));
}

TEST_F(InputSystemTest, KeyEventsAreTimedWithinTheFrameAndAZeroSpanUsesTheFrameTime) {
    Start();
    g_times = {2.0f, 1.5f, 0.5f};
    // Start() leaves the clock at 1020, so the key falls at 1030 and the step at 1040. That is
    // 10/20 of the frame, and 1.5 + 0.5 * 0.5 gives the 1.75 expected below.
    g_ticks += 10; // the event half way through a 20 ms frame
    Key(kA, true);
    g_ticks += 10;
    // The two updates are called directly because Frame() would move the clock on and shift the
    // fraction.
    m_input->Update();
    m_forum.Update(2.0f);
    ForumReader reader(Forum::kInputChannel);
    ForumKind kind;
    CForumMessage* m;
    ASSERT_TRUE(reader.Next(kind, m));
    EXPECT_FLOAT_EQ(static_cast<CFMIKey*>(m)->m_fTime, 1.75f);
    reader.Close();

    Key(kA, false);
    m_input->Update(); // same tick: no span to divide by
    m_forum.Update(2.0f);
    reader.Open(Forum::kInputChannel);
    ASSERT_TRUE(reader.Next(kind, m));
    EXPECT_FLOAT_EQ(static_cast<CFMIKey*>(m)->m_fTime, 2.0f);
}

TEST_F(InputSystemTest, KeysMoveADeflectionByTheirHeldTime) {
    // The arguments are the command, the flags, the mouse axis, the joystick axis, the lowering
    // key and the raising key. INPUT_NONE leaves a source unbound.
    m_block.m_aDeflection.Add(INPUT_DEFLECTION(200, IB_NOTIFY, INPUT_NONE, INPUT_NONE, kA, kD));
    // Refers into the array, so it is used only before the Add of deflection 201, which could move
    // the elements.
    INPUT_DEFLECTION& d = m_block.m_aDeflection[0];
    Start();
    Key(kD, true);
    Frame();
    // A held key moves the value by one unit per second: 20 ms give 0.02.
    EXPECT_NEAR(d.m_fValue, 0.02f, 1e-6f);
    Key(kA, true); // lowering now, raising released by it
    Frame();
    EXPECT_NEAR(d.m_fValue, 0.0f, 1e-6f);
    // D was never released, so this is a repeated press. A key binding ignores one, but here the
    // latest press sets the direction, and two frames raise the value from 0 to 0.04.
    Key(kD, true); // raising again while lowering is held
    Frame();
    Frame();
    EXPECT_NEAR(d.m_fValue, 0.04f, 1e-6f);
    Key(kD, false); // stops all key-driven change, though A is down
    Frame();
    EXPECT_NEAR(d.m_fValue, 0.04f, 1e-6f);
    // Unread messages on a block's channel pile up over the frames. The five frames since Start()
    // leave four: +0.02, -0.02, +0.02 and +0.02; the last frame changed nothing and posted
    // nothing.
    const std::vector<AxisMsg> posted = Axes(m_block.m_dwChannel);
    ASSERT_EQ(posted.size(), 4u);
    EXPECT_EQ(posted[0].command, 200u);
    EXPECT_NEAR(posted[0].delta, 0.02f, 1e-6f);
    EXPECT_NEAR(posted[1].delta, -0.02f, 1e-6f);
    EXPECT_EQ(d.m_nDriver, INPUT_DEFLECTION::kDriverKeys);

    INPUT_DEFLECTION same(201, IB_NOTIFY, INPUT_NONE, INPUT_NONE, kSpace, kSpace);
    m_block.m_aDeflection.Add(same);
    Key(kSpace, true);
    Frame();
    EXPECT_EQ(m_block.GetDeflectionValue(201), 0.0f);
    EXPECT_EQ(m_block.m_aDeflection[1].m_nDriver, INPUT_DEFLECTION::kDriverNone) << "a key both ways is ignored";
}

TEST_F(InputSystemTest, ProgressiveDeflectionReturnsToExactlyZeroThenStopsPosting) {
    m_block.m_aDeflection.Add(INPUT_DEFLECTION(210, IB_NOTIFY | IB_KPOGRESSIVE, INPUT_NONE, INPUT_NONE, kA, kD));
    Start();
    Key(kA, true);
    Frame(30);
    Frame(30);
    // With IB_KPOGRESSIVE the value runs back to zero once the key is up, where a plain deflection
    // stays as it was left.
    Key(kA, false);
    Frame(20);
    Frame(20);
    Frame(20);
    // Compared exactly on purpose: a rounding remainder would count as a deflection still on its
    // way and keep messages coming.
    EXPECT_EQ(m_block.GetDeflectionValue(210), 0.0f);
    // Empties the channel of the way out and back, so that the next frame is judged alone.
    Axes(m_block.m_dwChannel);
    Frame();
    EXPECT_TRUE(Axes(m_block.m_dwChannel).empty());
}

TEST_F(InputSystemTest, WrapCarriesAroundAndClampingStopsPosting) {
    m_block.m_aDeflection.Add(INPUT_DEFLECTION(220, IB_NOTIFY | IB_WRAP, INPUT_NONE, INPUT_NONE, kA, kD));
    m_block.m_aDeflection.Add(INPUT_DEFLECTION(221, IB_NOTIFY, INPUT_NONE, INPUT_NONE, kA, kD));
    // Both start one short step below the upper end, 1.0, so a single 0.02 step crosses it.
    m_block.m_aDeflection[0].m_fValue = 0.99f;
    m_block.m_aDeflection[1].m_fValue = 0.99f;
    Start();
    Key(kD, true);
    Frame();
    // 0.99 + 0.02 = 1.01 lies beyond the range of -1 to 1; wrapping takes off its width of 2 and
    // leaves -0.99, while the other deflection stops at exactly 1.0.
    EXPECT_NEAR(m_block.GetDeflectionValue(220), -0.99f, 1e-5f);
    EXPECT_EQ(m_block.GetDeflectionValue(221), 1.0f);
    Axes(m_block.m_dwChannel);
    // The wrapping value goes on changing and posts again. The clamped one is pushed against 1.0,
    // does not change and so stays silent.
    Frame();
    const std::vector<AxisMsg> posted = Axes(m_block.m_dwChannel);
    ASSERT_EQ(posted.size(), 1u) << "the clamped one posts nothing more while held";
    EXPECT_EQ(posted[0].command, 220u);
}

TEST_F(InputSystemTest, MouseMovesAddToDeflectionsAndMoveThePointerTheOtherWay) {
    m_block.m_aDeflection.Add(INPUT_DEFLECTION(230, IB_NOTIFY, IMOUSE_AXISX, INPUT_NONE, INPUT_NONE, INPUT_NONE));
    m_block.m_aDeflection.Add(
        INPUT_DEFLECTION(231, IB_NOTIFY | IB_JREVERSED, IMOUSE_AXISX, INPUT_NONE, INPUT_NONE, INPUT_NONE));
    Start();
    MouseMove(100);
    MouseButton(SDL_BUTTON_RIGHT, true);
    Frame();
    // One mouse count is worth 0.0008, so 100 counts give 0.08. IB_JREVERSED turns the sign for a
    // mouse axis too.
    EXPECT_NEAR(m_block.GetDeflectionValue(230), 0.08f, 1e-6f);
    EXPECT_NEAR(m_block.GetDeflectionValue(231), -0.08f, 1e-6f);
    EXPECT_NEAR(m_input->GetPointerPosition()[0], -0.08f, 1e-6f);
    EXPECT_NEAR(m_input->GetFrameDelta()[0], -0.08f, 1e-6f);
    EXPECT_EQ(m_block.m_aDeflection[0].m_nDriver, INPUT_DEFLECTION::kDriverMouse);
    MouseMove(100);
    Frame();
    EXPECT_NEAR(m_block.GetDeflectionValue(230), 0.16f, 1e-6f) << "relative";

    // A held mouse button reads 128, not 1 as a key does, so test for non-zero and not for 1. An
    // axis code reads 0 even in a frame with movement, and codes out of range, such as 3000 and
    // -1, give 0 as well.
    const struct { int32_t code; int32_t value; } states[] = {
        {IMOUSE_KEY0 + 1, 128}, {IMOUSE_KEY0, 0}, {IMOUSE_AXISX, 0}, {3000, 0}, {kSpace, 0}, {-1, 0}};
    for (const auto& s : states)
        EXPECT_EQ(m_input->GetInputValue(s.code), s.value) << s.code;
    // INPUT_NONE in a pair is skipped: one held code is enough, but a pair of two empty codes is
    // never down.
    EXPECT_TRUE(m_input->IsKeyPairDown({INPUT_NONE, IMOUSE_KEY0 + 1}));
    EXPECT_FALSE(m_input->IsKeyPairDown({INPUT_NONE, INPUT_NONE}));
}

TEST_F(InputSystemTest, OverflowHandlesNothingButTheStateIsReadAndFocusLossReleasesKeys) {
    m_block.m_aKey.Add(INPUT_KEY(300, kA));
    Start();
    Key(kA, true);
    // With the press of A this makes 141 key events in one frame, more than the device's event
    // buffer holds.
    for (int i = 0; i < 70; ++i) {
        Key(kD, true);
        Key(kD, false);
    }
    Frame();
    EXPECT_TRUE(Keys(m_block.m_dwChannel).empty()) << "an overflowing frame posts nothing";
    EXPECT_EQ(m_input->GetInputValue(kA), 1) << "but the key state is read whole";

    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(dxut::GetHWND());
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&e);
    Frame();
    EXPECT_EQ(m_input->GetInputValue(kA), 1) << "not re-acquired while away";
    // SDL_PushEvent copies the event, so the same object can be sent again with only its kind
    // changed. No release of A is ever sent: the 0 below comes from reading the key state afresh
    // when the focus returns.
    e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    SDL_PushEvent(&e);
    Frame();
    EXPECT_EQ(m_input->GetInputValue(kA), 0) << "the snapshot on return";
}

TEST_F(InputSystemTest, WhileWindowsOverTheGameHoldTheInputOnlyReleasesOfWhatWasDownReachIt) {
    m_block.m_aKey.Add(INPUT_KEY(310, kA));
    m_block.m_aKey.Add(INPUT_KEY(311, kD));
    m_block.m_aKey.Add(INPUT_KEY(312, IMOUSE_KEY0));
    m_block.m_aDeflection.Add(INPUT_DEFLECTION(313, IB_NOTIFY, IMOUSE_AXISX, INPUT_NONE, INPUT_NONE, INPUT_NONE));
    Start();
    Key(kA, true);
    MouseButton(SDL_BUTTON_LEFT, true);
    Frame();
    EXPECT_EQ(Keys(m_block.m_dwChannel), (std::vector<KeyMsg>{{310, 1}, {312, 1}}));

    InputHold::SetKeyboardHeld(true);
    InputHold::SetMouseHeld(true);
    // A and the left button went down before the hold, so their releases must get through, or the
    // game would see them held for good. The presses and the movement that follow started under
    // the hold and are kept back.
    Key(kA, false);
    MouseButton(SDL_BUTTON_LEFT, false);
    Key(kD, true);
    MouseButton(SDL_BUTTON_LEFT, true);
    MouseMove(100);
    Frame();
    EXPECT_EQ(Keys(m_block.m_dwChannel), (std::vector<KeyMsg>{{310, 0}, {312, 0}}))
        << "what was down comes up; the new presses are the windows'";
    EXPECT_EQ(m_input->GetInputValue(kD), 0);
    // The button was pressed again in this frame, but that press was withheld, so the state stays
    // at the release.
    EXPECT_EQ(m_input->GetInputValue(IMOUSE_KEY0), 0);
    EXPECT_FLOAT_EQ(m_block.GetDeflectionValue(313), 0.0f);
    Key(kD, false);
    MouseButton(SDL_BUTTON_LEFT, false);
    Frame();
    EXPECT_TRUE(Keys(m_block.m_dwChannel).empty()) << "nor their releases";

    InputHold::SetKeyboardHeld(false);
    InputHold::SetMouseHeld(false);
    Key(kD, true);
    MouseMove(100);
    Frame();
    EXPECT_EQ(Keys(m_block.m_dwChannel), (std::vector<KeyMsg>{{311, 1}}));
    // Just this frame's 100 counts: movement made during the hold is dropped, not saved up, or the
    // value would be 0.16.
    EXPECT_NEAR(m_block.GetDeflectionValue(313), 0.08f, 1e-6f);
}

// The pointer claim of a window over the game: true to the right of x = 0.1
// of the pointer's movement; the movement each press was asked about.
std::vector<float> g_claimAsked;
bool ClaimRightOfTenth(float fDx, float) {
    // Recorded before the answer, so presses that are not claimed are counted too.
    g_claimAsked.push_back(fDx);
    return fDx > 0.1f;
}

TEST_F(InputSystemTest, APressTheWindowsClaimReachesTheRawChannelButNotTheBindingsNorDoesItsRelease) {
    m_block.m_aKey.Add(INPUT_KEY(320, IMOUSE_KEY0));
    m_block.m_aKey.Add(INPUT_KEY(321, IMOUSE_KEY0 + 1));
    g_claimAsked.clear();
    // Set before the first frame; the fixture's TearDown takes it off again.
    InputSystem::SetPointerClaimSource(&ClaimRightOfTenth);
    Start();
    // Unclaimed: the left button is a command.
    MouseButton(SDL_BUTTON_LEFT, true);
    Frame();
    EXPECT_EQ(Keys(m_block.m_dwChannel), (std::vector<KeyMsg>{{320, 1}}));
    Keys(Forum::kInputChannel);

    // The pointer moves onto the window before the right press of the same
    // frame: the press and its release are the window's, the raw codes
    // still reach the GUI's channel. The left button let go there was
    // pressed outside: its release reaches the game.
    MouseMove(200);
    MouseButton(SDL_BUTTON_RIGHT, true);
    MouseButton(SDL_BUTTON_LEFT, false);
    Frame();
    EXPECT_EQ(Keys(m_block.m_dwChannel), (std::vector<KeyMsg>{{320, 0}}));
    EXPECT_EQ(Keys(Forum::kInputChannel),
              (std::vector<KeyMsg>{{uint32_t(IMOUSE_KEY0 + 1), 1}, {uint32_t(IMOUSE_KEY0), 0}}));
    // Two presses, left and then right, make two questions; the left release asked none. Whether a
    // release reaches the game depends on how its press was answered.
    ASSERT_EQ(g_claimAsked.size(), 2u) << "asked at each press only";
    // 200 counts * 0.0008 = 0.16, above the limit of 0.1, so the press is claimed. The sign is
    // that of a deflection, not the opposite one of GetPointerPosition().
    EXPECT_NEAR(g_claimAsked[1], 0.16f, 1e-6f) << "with the movement before the press";
    // Unlike a mouse hold, under which the button reads 0, a claim keeps back only the commands.
    EXPECT_EQ(m_input->GetInputValue(IMOUSE_KEY0 + 1), 128) << "the button's state is kept";
    MouseButton(SDL_BUTTON_RIGHT, false);
    Frame();
    EXPECT_TRUE(Keys(m_block.m_dwChannel).empty()) << "nor its release, wherever it happens";

    // Without the claim the right button is a command again.
    InputSystem::SetPointerClaimSource(nullptr);
    MouseMove(200);
    MouseButton(SDL_BUTTON_RIGHT, true);
    Frame();
    EXPECT_EQ(Keys(m_block.m_dwChannel), (std::vector<KeyMsg>{{321, 1}}));
}

TEST_F(InputSystemTest, BlocksReadFromTheBindingsFileAreListedByNameAndDriveTheirBindings) {
    Start();
    XmlDocument doc;
    ASSERT_TRUE(doc.ParseText("<input_block><name>naval</name>"
                              "<key><id>IUK_WEAPON_FIRE</id><key_1>IK_SPACE</key_1></key></input_block>"));
    INPUT_BLOCK loaded;
    // Peek tells the next id without using it up, so the check below shows that loading gives the
    // block a fresh channel of its own.
    const uint32_t dwChannel = ObjectIdCounter::Peek();
    loaded.LoadXml(doc);
    EXPECT_EQ(loaded.m_dwChannel, dwChannel);
    // Loading alone puts the name on the list; the block drives nothing until AddBlock is called.
    ASSERT_EQ(m_input->GetLoadedBlockNames().size(), 1u);
    EXPECT_EQ(m_input->GetLoadedBlockNames()[0], "naval");

    m_input->AddBlock(&loaded);
    Key(kSpace, true);
    Frame();
    // The XML names no device mask, yet the raw copy arrives, so loading sets one. IK_SPACE
    // becomes the space key's code and IUK_WEAPON_FIRE command 12000.
    EXPECT_EQ(Keys(loaded.m_dwChannel), (std::vector<KeyMsg>{{kSpace, 1}, {12000, 1}}))
        << "keyboard events copied for the file's device mask, then the command";
}

class InputJoystickTest : public InputSystemTest {
protected:
    void SetUp() override {
        InputSystemTest::SetUp();
        // Without this hint SDL drops joystick events while it sees no focused window; the focus
        // event pushed by Start() is synthetic.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0);
        // Eight axes, 32 buttons and four hats. It is attached before Start() so that the manager
        // finds it when it acquires its devices.
        m_index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 8, 32, 4);
        ASSERT_EQ(m_index, 0) << "expects no other controller";
        m_virtual = SDL_JoystickOpen(m_index);
    }
    void TearDown() override {
        // The manager has to let go of the joystick before it is closed and detached. The base
        // class resets the pointer again, which does nothing, and shuts the window down last.
        m_input.reset();
        if (m_virtual)
            SDL_JoystickClose(m_virtual);
        if (m_index >= 0)
            SDL_JoystickDetachVirtual(m_index);
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        InputSystemTest::TearDown();
    }
    // -1 and null mean not attached and not opened, so TearDown can run after a SetUp that failed
    // half way.
    int m_index = -1;
    SDL_Joystick* m_virtual = nullptr;
};

TEST_F(InputJoystickTest, AxesAreShapedWithADeadZoneAndHatsGiveKeysAndAxes) {
    m_block.m_aDeflection.Add(INPUT_DEFLECTION(400, IB_NOTIFY, INPUT_NONE, IJOYSTICK_AXISX, INPUT_NONE, INPUT_NONE));
    m_block.m_aDeflection.Add(
        INPUT_DEFLECTION(401, IB_NOTIFY, INPUT_NONE, IJOYSTICK_POVSLIDER0, INPUT_NONE, INPUT_NONE));
    Start();
    // 0.15 lies in the dead zone and gives 0; half travel gives 0.4, and full deflection is
    // already reached at 0.95. The cases run on one device, so the last one also shows that the
    // value returns to 0.
    const struct { float position; float shaped; } cases[] = {
        {0.15f, 0.0f}, {0.5f, 0.4f}, {-0.95f, -1.0f}, {-1.0f, -1.0f}, {0.0f, 0.0f}};
    for (const auto& c : cases) {
        // The cast cuts 16383.5 to 16383, one reason for the wide tolerance below.
        SDL_JoystickSetVirtualAxis(m_virtual, 0, static_cast<Sint16>(c.position * 32767.0f));
        // SDL applies values set on a virtual joystick only at its next update, so this must come
        // before the frame.
        SDL_JoystickUpdate();
        Frame();
        EXPECT_NEAR(m_block.GetDeflectionValue(400), c.shaped, 1e-4f) << c.position;
    }
    EXPECT_EQ(m_block.m_aDeflection[0].m_nDriver, INPUT_DEFLECTION::kDriverAxis);

    SDL_JoystickSetVirtualHat(m_virtual, 0, SDL_HAT_RIGHT);
    SDL_JoystickSetVirtualButton(m_virtual, 4, SDL_PRESSED);
    SDL_JoystickUpdate();
    Frame();
    EXPECT_EQ(m_input->GetInputValue(IJOYSTICK_POVKEY0), 1);
    // Joystick buttons and hat keys read 1 when down, where mouse buttons read 128.
    EXPECT_EQ(m_input->GetInputValue(IJOYSTICK_KEY0 + 4), 1);
    EXPECT_NEAR(m_block.GetDeflectionValue(401), -0.5f, 1e-6f);
    // Empties the channel of the -0.5 message, so that the check after centring sees only what the
    // centring posts: the hat key goes up, the axis keeps its last value.
    Axes(m_block.m_dwChannel);
    SDL_JoystickSetVirtualHat(m_virtual, 0, SDL_HAT_CENTERED);
    SDL_JoystickUpdate();
    Frame();
    EXPECT_EQ(m_input->GetInputValue(IJOYSTICK_POVKEY0), 0);
    EXPECT_NEAR(m_block.GetDeflectionValue(401), -0.5f, 1e-6f) << "centring posts no axis";
    EXPECT_TRUE(Axes(m_block.m_dwChannel).empty());
}

TEST(ScanCodes, ExtendedNavigationKeysMapToTheirKeyCodes) {
    // Bit 0x100 marks an extended key and becomes 0x80 in the key code: 0x147 gives 0x47 + 0x80 =
    // 0xC7. The keypad's Enter, 0x11C, is the exception and falls together with the main Enter,
    // 0x1C. Plain 0x48 stays itself, apart from 0x148, which gives 0xC8.
    const struct { int32_t scan, key; } cases[] = {
        {0x11D, 0x9D}, {0x147, 0xC7}, {0x148, 0xC8}, {0x153, 0xD3}, {0x14D, 0xCD},
        {0x11C, 0x1C}, {0x48, 0x48}, {0x1E, 0x1E}};
    for (const auto& c : cases)
        EXPECT_EQ(ScanCodeToKeyCode(c.scan), c.key) << std::hex << c.scan;
}

} // namespace
