/*
 * Ties the playback of one video to the drawing of the page. A play either gets an id from the
 * video services or leaves a pending finish. Each render then runs advance before the children are
 * drawn, and that step ends the video, skips it or passes a new picture to the texture child. Each
 * of these ends goes through stop, which closes the video but holds its last picture until the
 * following frame.
 */
#include "gui/VideoScreen.h"

#include "config/Forum.h"
#include "config/InputSystem.h"
#include "core/Logger.h"
#include "gui/Image.h"
#include "gui/TextureView.h"
#include "gui/WidgetFactory.h"
#include "render/CAPID3D.h"

namespace Gui {

namespace {

constexpr const char* kVideoScreenLog = "gui\\video";
// The picture overfills the screen a little, as the videos are framed.
constexpr float kPictureWidth = 100.0f;
constexpr float kPictureHeight = 105.0f;
// Half of the 5 units by which 105 exceeds 100, so the picture runs from -2.5 to 102.5 and
// overhangs top and bottom alike.
constexpr float kPictureRaise = 2.5f;

} // namespace

VideoScreen::~VideoScreen()
{
    if (isPlaying())
        if (VideoServices* pServices = videoServices())
            pServices->closeVideo(videoId);
}

RefPtr<VideoScreen> VideoScreen::create()
{
    return adoptNew(new VideoScreen);
}

void VideoScreen::init()
{
    videoId = -1;
    finishPending = false;
    GenericContainer::init();
    picture = TextureView::create();
    background = Image::create();
    background->setBitmap(kBackgroundSprite, true);
    background->setSizeRequest(100.0f, 100.0f);
    addChildAnchored(background.Get(), _PIVOT::TopLeft, 0.0f, true);
    addChildAnchored(picture.Get(), _PIVOT::TopLeft, 1.0f, true);
}

void VideoScreen::play(const StringA& sName)
{
    // A second video replaces the first rather than leaving it open.
    closeVideo();
    VideoServices* pServices = videoServices();
    if (pServices) {
        pServices->bindCurrentScene();
        videoId = pServices->openVideo(sName);
    }
    // The id is -1 after closeVideo, so absent services and a failed open both land here. The
    // finish waits for the next render, so play itself emits no signal.
    finishPending = videoId < 0;
    if (finishPending)
        Logger::Instance().Log(Logger::Warning, kVideoScreenLog, __LINE__, "Video \"%s\" cannot be played",
                               sName.c_str());
    picture->setSizeRequest(kPictureWidth, kPictureHeight);
    moveChild(picture.Get(), {0.0f, -kPictureRaise});
    picture->show();
}

void VideoScreen::render(Renderer& renderer)
{
    const bool finished = advance();
    GenericContainer::render(renderer);
    if (finished)
        signalFinished.emit();
}

bool VideoScreen::advance()
{
    // A picture retired by the stop in frame N is released here, at the start of frame N+1.
    retired.Reset();
    if (finishPending) {
        finishPending = false;
        stop();
        return true;
    }
    if (!isPlaying())
        return false;
    if (skipKeyHeld()) {
        skip();
        return true;
    }
    VideoServices* pServices = videoServices();
    if (!pServices || !pServices->advanceVideo(videoId, frame)) {
        stop();
        return true;
    }
    if (frame && picture->getTexture() != frame)
        picture->setTexture(frame, false, {});
    return false;
}

bool VideoScreen::skipKeyHeld()
{
    const InputSystem* pInput = InputSystem::Instance();
    if (!pInput)
        return false;
    for (const int32_t nKey : kSkipKeys)
        if (pInput->GetInputValue(nKey) != 0)
            return true;
    return false;
}

void VideoScreen::skip()
{
    // The key that skipped reaches nothing else: not the bus, not the GUI.
    if (Forum* pForum = Forum::Instance())
        pForum->Clear();
    if (VideoServices* pServices = videoServices())
        pServices->clearKeyQueues();
    stop();
}

void VideoScreen::stop()
{
    picture->setTexture(g_pAPI3D ? g_pAPI3D->GetDefaultTexture() : VideoServices::TextureRef(), false, {});
    picture->hide();
    closeVideo();
}

void VideoScreen::closeVideo()
{
    if (isPlaying())
        if (VideoServices* pServices = videoServices())
            pServices->closeVideo(videoId);
    videoId = -1;
    // A second close before the next frame, as when a finished handler calls play, finds no frame
    // and must not overwrite the retired picture.
    if (frame)
        retired = std::move(frame);
}

} // namespace Gui
