#include "config/ITrigger.h"

namespace {

float UnboundGameTime() noexcept
{
    return -1.0f;
}

ITrigger::GameTimeSource s_pfnGameTime = &UnboundGameTime;

} // namespace

void ITrigger::SetGameTimeSource(GameTimeSource pfnSource) noexcept
{
    s_pfnGameTime = pfnSource ? pfnSource : &UnboundGameTime;
}

float ITrigger::GetGameTime() noexcept
{
    return s_pfnGameTime();
}

ITrigger::~ITrigger() = default;
