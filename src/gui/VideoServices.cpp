/*
 * Keeps the lent implementation as a plain pointer, null until set and not owned.
 */
#include "gui/VideoServices.h"

namespace Gui {

namespace {

VideoServices* s_pServices = nullptr;

} // namespace

void setVideoServices(VideoServices* pServices) noexcept
{
    s_pServices = pServices;
}

VideoServices* videoServices() noexcept
{
    return s_pServices;
}

} // namespace Gui
