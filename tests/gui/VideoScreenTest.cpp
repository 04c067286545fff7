// The video screen over a recording video table on the real graphics API:
// the pictures handed over are drawn over the background, the end, a skip
// key held and a video that cannot be opened each finish it exactly once,
// and a skip clears the message bus and the client's key queues only while
// a video plays.
#include "GuiDeviceFixture.h"

#include "config/FMIKey.h"
#include "config/Forum.h"
#include "config/ForumReader.h"
#include "config/InputSystem.h"
#include "gui/Image.h"
#include "gui/TextureView.h"
#include "gui/VideoScreen.h"
#include "platform/window/Dxut.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace {

using Gui::VideoScreen;

// Remembers every call; each video hands over the queued pictures, one per
// frame (a null one: no new picture that frame), and ends after the last.
class RecordingVideos : public Gui::VideoServices {
public:
    int32_t openVideo(const StringA& sName) override
    {
        // A negative id makes the open fail with -1 and stays as it is, so later opens fail too.
        // Otherwise ids count up from 7, and the second video opened in a test is 8.
        calls.push_back("open " + std::string(sName.c_str()));
        return nextId < 0 ? -1 : nextId++;
    }
    bool advanceVideo(int32_t nId, TextureRef& texture) override
    {
        calls.push_back("advance " + std::to_string(nId));
        // An empty queue is the end of the video. A null picture leaves the caller's texture
        // untouched but still returns true, so the video goes on. Three queued entries therefore
        // take four calls: three that return true and a fourth that reports the end.
        if (pictures.empty())
            return false;
        if (pictures.front())
            texture = pictures.front();
        pictures.pop_front();
        return true;
    }
    void closeVideo(int32_t nId) override { calls.push_back("close " + std::to_string(nId)); }
    void clearKeyQueues() override { calls.push_back("clear keys"); }
    void bindCurrentScene() override { calls.push_back("bind"); }

    std::vector<std::string> calls;
    std::deque<TextureRef> pictures;
    int32_t nextId = 7;
};

class VideoScreens : public guitest::GuiDeviceFixture {
protected:
    static constexpr uint32_t kClearRgb = 0x3040C0;
    static constexpr uint32_t kPictureRgb = 0x20D060;

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(GuiDeviceFixture::SetUp());
        // The table is in place before the screen is made, and the counter is connected before a
        // test can play anything, so no finish goes uncounted.
        Gui::setVideoServices(&videos);
        screen = VideoScreen::create();
        screen->signalFinished.connect([this] { ++finished; });
    }
    void TearDown() override
    {
        // The screen goes while the table is still registered and the device still stands.
        // Flushing SDL's queue afterwards keeps key and focus events that no frame took from
        // reaching the next test.
        screen.Reset();
        Gui::setVideoServices(nullptr);
        input.reset();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        GuiDeviceFixture::TearDown();
    }

    RefPtr<API3DBaseTexture> Plain(uint32_t rgb)
    {
        // Bytes go in as blue, green, red, alpha, so the low byte of the RGB value comes first:
        // 0x20D060 gives 0x60, 0xD0, 0x20, 255. Sixteen equal texels fill the 4 by 4 texture, and
        // whichever one is sampled, the colour is the same.
        std::vector<uint8_t> bgra;
        for (int i = 0; i < 16; ++i)
            bgra.insert(bgra.end(), {uint8_t(rgb), uint8_t(rgb >> 8), uint8_t(rgb >> 16), 255});
        return MakeTexture(4, 4, bgra);
    }
    // One drawn frame over a coloured target, read back.
    dxut::BmpImage Frame()
    {
        // Queued key events are taken in before the screen renders. Tests that never call
        // StartInput run without an input manager.
        if (input)
            input->Update();
        // The target is cleared to a blue that is neither the black background nor the green
        // picture, so a pixel that nothing covered cannot pass for either of them.
        const float4 clear(((kClearRgb >> 16) & 0xFF) / 255.0f, ((kClearRgb >> 8) & 0xFF) / 255.0f,
                           (kClearRgb & 0xFF) / 255.0f, 1.0f);
        m_pApi->Clear(CAPID3D::CLEAR_TARGET | CAPID3D::CLEAR_ZBUFFER, &clear, 1.0f, 0, 0, nullptr);
        m_pRenderer->beginFrame();
        screen->render(*m_pRenderer);
        return FlushAndShow();
    }
    // Each call draws a whole frame, so while a video plays it also moves the video on. Two calls
    // in a row are two frames, not two looks at one.
    uint32_t Centre() { return Frame().PixelRgb(32, 32); }

    // The real input manager over the test window, focused.
    void StartInput()
    {
        // The focus event names the test window and is consumed by the Update here, before a test
        // queues its first key.
        input = std::make_unique<InputSystem>();
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = SDL_GetWindowID(dxut::GetHWND());
        e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
        SDL_PushEvent(&e);
        input->Update();
    }
    static void Key(SDL_Scancode code, bool down)
    {
        // This only queues the event. The key counts as pressed or released after a later Frame
        // has updated the input manager.
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.scancode = code;
        SDL_PushEvent(&e);
    }
    // A message kept on a plain channel until someone reads it.
    void PostPending() { forum.Post(kPendingChannel, FCOM_INPUT_KEY, new CFMIKey(0x39, 1, 0.0f)); }
    static bool MessagePending()
    {
        // Repost follows Next so that looking does not use the message up. Otherwise a later check
        // that the bus was emptied would pass by itself.
        ForumReader reader(kPendingChannel);
        ForumKind kind = nullptr;
        CForumMessage* pMessage = nullptr;
        const bool found = reader.Next(kind, pMessage);
        reader.Repost();
        return found;
    }
    // The whole string has to match, id included, so "close 7" does not count the closing of video
    // 8.
    size_t Count(const std::string& call) const { return size_t(std::count(videos.calls.begin(), videos.calls.end(), call)); }

    static constexpr uint32_t kPendingChannel = 0x1234;
    Forum forum;
    RecordingVideos videos;
    std::unique_ptr<InputSystem> input;
    RefPtr<VideoScreen> screen;
    // Counts signalFinished since SetUp, or since a test last set it back to zero.
    int finished = 0;
};

TEST_F(VideoScreens, PicturesShowOverTheBackgroundAndTheEndFinishesOnceInItsFrame)
{
    ASSERT_TRUE(screen->getBackground()->getSprite());
    EXPECT_EQ(screen->getBackground()->getBitmap(), StringA("Video.Background"));
    EXPECT_EQ(Centre(), 0x000000u) << "the background covers the screen";

    // The table holds the only other reference to its picture: the screen
    // keeps the last one alive while the GUI's effect may still name it.
    videos.pictures = {RefPtr<API3DBaseTexture>(), Plain(kPictureRgb), RefPtr<API3DBaseTexture>()};
    screen->play("/VIDEO/logo.ptv");
    // Playing binds the scene and then opens the video. Nothing is advanced until a frame is
    // drawn.
    EXPECT_EQ(videos.calls, (std::vector<std::string>{"bind", "open /VIDEO/logo.ptv"}));
    EXPECT_TRUE(screen->isPlaying());
    const Gui::Rect placed = screen->getPicture()->windowRect();
    // The picture overhangs the 100 units of the screen by 2.5 at the top and at the bottom, from
    // -2.5 to 102.5, while its width fits exactly.
    EXPECT_FLOAT_EQ(placed.top, -2.5f);
    EXPECT_FLOAT_EQ(placed.bottom - placed.top, 105.0f);
    EXPECT_FLOAT_EQ(placed.right - placed.left, 100.0f);

    EXPECT_EQ(Centre(), 0x000000u) << "no picture yet";
    EXPECT_EQ(Centre(), kPictureRgb) << "the picture fills the screen";
    EXPECT_EQ(Centre(), kPictureRgb) << "a frame without a new picture keeps the last";
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(Centre(), 0x000000u) << "the end: only the background is drawn";
    EXPECT_EQ(finished, 1) << "in the frame the end was noticed";
    EXPECT_FALSE(screen->isPlaying());
    EXPECT_FALSE(screen->getPicture()->visibleFlag());
    // The default texture takes the picture's place, so the ended video's last picture is no
    // longer named by the widget.
    EXPECT_EQ(screen->getPicture()->getTexture(), m_pApi->GetDefaultTexture());
    EXPECT_EQ(Centre(), 0x000000u);
    EXPECT_EQ(finished, 1) << "later frames finish nothing";
    // Three queued entries and the call that found the queue empty make four. The extra frame
    // drawn after the end adds none.
    EXPECT_EQ(Count("advance 7"), 4u);
    EXPECT_EQ(Count("close 7"), 1u);

    // The picture shows again for the next video.
    RefPtr<API3DBaseTexture> picture = Plain(kPictureRgb);
    videos.pictures = {picture, picture};
    screen->play("/VIDEO/other.ptv");
    EXPECT_TRUE(screen->getPicture()->visibleFlag());
    EXPECT_EQ(Centre(), kPictureRgb);
    EXPECT_EQ(screen->getVideoId(), 8);
}

TEST_F(VideoScreens, ASkipKeyHeldFinishesOnceAndClearsTheBusAndKeysOnlyWhileAVideoPlays)
{
    StartInput();
    PostPending();
    Key(SDL_SCANCODE_SPACE, true);
    // The key is held through these frames with no video open, so neither the pending message nor
    // the key queues may be touched.
    Frame();
    Frame();
    EXPECT_EQ(input->GetInputValue(0x39), 1);
    EXPECT_EQ(finished, 0) << "no video, nothing to skip";
    EXPECT_TRUE(MessagePending()) << "the bus keeps its messages without a video";
    EXPECT_EQ(Count("clear keys"), 0u);

    RefPtr<API3DBaseTexture> picture = Plain(kPictureRgb);
    // Fifty pictures are more than the test draws, so the queue never runs out and a finish can
    // only come from a key.
    videos.pictures.assign(50, picture);
    screen->play("/VIDEO/logo.ptv");
    // Space is still down from before play, so the video is skipped before its first advance. The
    // further frames check that holding the key does not finish it again.
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_EQ(Centre(), 0x000000u) << "skipped before any picture, frame " << frame;
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(MessagePending()) << "the bus was emptied";
    EXPECT_EQ(Count("clear keys"), 1u);
    EXPECT_EQ(Count("close 7"), 1u);
    EXPECT_EQ(Count("advance 7"), 0u) << "a held key skips before advancing";
    EXPECT_FALSE(screen->getPicture()->visibleFlag());
    // The release has to be taken in by a frame before the next video, or space would skip that
    // one as well.
    Key(SDL_SCANCODE_SPACE, false);
    Frame();

    // Escape and Enter skip as well.
    for (const SDL_Scancode key : {SDL_SCANCODE_ESCAPE, SDL_SCANCODE_RETURN}) {
        // The count starts again for each key. Seeing the picture first shows that the video
        // really ran before the key went down.
        finished = 0;
        screen->play("/VIDEO/logo.ptv");
        EXPECT_EQ(Centre(), kPictureRgb) << key;
        Key(key, true);
        Frame();
        Frame();
        Key(key, false);
        Frame();
        EXPECT_EQ(finished, 1) << key;
        EXPECT_FALSE(screen->isPlaying()) << key;
    }
}

TEST_F(VideoScreens, AVideoThatCannotOpenFinishesOnceAndASecondPlayClosesTheFirst)
{
    videos.pictures.assign(10, Plain(kPictureRgb));
    screen->play("/VIDEO/a.ptv");
    Frame();
    // The first video is replaced while its queue still holds pictures, so its closing comes from
    // play and not from its end.
    screen->play("/VIDEO/b.ptv");
    EXPECT_EQ(videos.calls, (std::vector<std::string>{"bind", "open /VIDEO/a.ptv", "advance 7", "close 7", "bind",
                                                      "open /VIDEO/b.ptv"}))
        << "the first video is closed before the second opens";
    EXPECT_EQ(screen->getVideoId(), 8);
    Frame();
    EXPECT_EQ(finished, 0) << "replacing a video does not finish it";

    // From here openVideo returns -1. The video that was playing is closed all the same, and the
    // finish waits for the next frame instead of coming from inside play.
    videos.nextId = -1;
    screen->play("/VIDEO/missing.ptv");
    EXPECT_EQ(Count("close 8"), 1u);
    EXPECT_EQ(finished, 0) << "not while the caller sets the screen up";
    EXPECT_EQ(Centre(), 0x000000u) << "only the background";
    EXPECT_EQ(finished, 1);
    Frame();
    Frame();
    EXPECT_EQ(finished, 1) << "once";
    EXPECT_FALSE(screen->getPicture()->visibleFlag());

    // Without the program's video table nothing opens either.
    Gui::setVideoServices(nullptr);
    screen->play("/VIDEO/logo.ptv");
    Frame();
    Frame();
    // The total goes from 1 to 2 over two frames, so this failed play also finished just once.
    EXPECT_EQ(finished, 2);
}

} // namespace
