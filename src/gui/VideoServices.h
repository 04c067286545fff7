#pragma once
// What the video screen needs of the layers above the GUI: the table of open
// videos and the game client's pending keyboard queues. The program lends
// an implementation at start-up; until then no video opens and nothing is
// cleared.

#include "core/RefPtr.h"
#include "core/StringA.h"
#include "render/API3DResource.h"

#include <cstdint>

namespace Gui {

class VideoServices {
public:
    using TextureRef = RefPtr<API3DBaseTexture>;

    virtual ~VideoServices() = default;

    // Opens a video below the game-data folder: its id, or -1.
    virtual int32_t openVideo(const StringA& sName) = 0;
    // Moves the video on by one drawn frame; false once it has ended. The
    // texture is set when a new picture is due.
    virtual bool advanceVideo(int32_t nId, TextureRef& texture) = 0;
    // An id that is not open changes nothing.
    virtual void closeVideo(int32_t nId) = 0;
    // Empties the client's queues of typed characters, edit keys and key
    // releases, so that a key that skipped a video reaches nothing else.
    virtual void clearKeyQueues() = 0;
    // Binds the current scene's clock and camera as the frame's current
    // values before a video starts.
    virtual void bindCurrentScene() = 0;
};

void setVideoServices(VideoServices* pServices) noexcept;
VideoServices* videoServices() noexcept;

} // namespace Gui
