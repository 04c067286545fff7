#pragma once
#include "gui/VideoServices.h"

// The video screen's way to the program's video table and to the game
// client's key queues; registered by the start-up for the session's life.
class VideoServicesSeam final : public Gui::VideoServices {
public:
    int32_t openVideo(const StringA& sName) override;
    bool advanceVideo(int32_t nId, TextureRef& texture) override;
    void closeVideo(int32_t nId) override;
    void clearKeyQueues() override;
    void bindCurrentScene() override;
};
