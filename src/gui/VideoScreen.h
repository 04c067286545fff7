#pragma once
// A full-screen page playing one video from the video table over its
// background picture: each drawn frame advances the video once and shows the
// picture it hands over. Escape, Space or Enter held while a video plays
// skips it; the finished signal follows the drawing of the frame in which
// the video ended, was skipped or could not be opened.

#include "gui/GenericContainer.h"
#include "gui/VideoServices.h"

#include <sigc++/sigc++.h>

#include <cstdint>

namespace Gui {

class Image;
class TextureView;

class VideoScreen : public GenericContainer {
public:
    static constexpr const char* kBackgroundSprite = "Video.Background";
    // Key codes of the keyboard state that skip a video.
    static constexpr int32_t kSkipKeys[] = {0x01, 0x39, 0x1C};

    ~VideoScreen() override;
    static RefPtr<VideoScreen> create();

    // Opens the video (a path below the game-data folder), closing one that
    // still plays, and shows its pictures from the next drawn frame.
    void play(const StringA& sName);
    void render(Renderer& renderer) override;
    void init() override;

    sigc::signal<void()> signalFinished;

    // -1 while nothing is open.
    int32_t getVideoId() const noexcept { return videoId; }
    bool isPlaying() const noexcept { return videoId >= 0; }
    TextureView* getPicture() const noexcept { return picture.Get(); }
    Image* getBackground() const noexcept { return background.Get(); }

protected:
    VideoScreen() = default;

private:
    // The playback of one drawn frame; true when the video finished in it.
    bool advance();
    static bool skipKeyHeld();
    void skip();
    // Back to the default texture, hidden, the video closed.
    void stop();
    void closeVideo();

    RefPtr<TextureView> picture;
    RefPtr<Image> background;
    // The picture the video table handed over last.
    VideoServices::TextureRef frame;
    // The last picture of a closed video, kept until the frame that stopped
    // it has been drawn: the GUI's effect still names it until its next draw.
    VideoServices::TextureRef retired;
    int32_t videoId = -1;
    // A play that opened nothing still finishes, once, at the next frame.
    bool finishPending = false;
};

} // namespace Gui
