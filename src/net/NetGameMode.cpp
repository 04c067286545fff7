/*
 * Makes game modes through a replaceable factory, falling back to the base class when none is set
 * or it returns null.
 */
#include "net/NetGameMode.h"

namespace Net {

namespace {
NetGameMode::Factory& TheFactory()
{
    // Built on first use, so it is ready whenever setFactory is called.
    static NetGameMode::Factory factory;
    return factory;
}
} // namespace

void NetGameMode::setFactory(Factory factory)
{
    TheFactory() = std::move(factory);
}

std::unique_ptr<NetGameMode> NetGameMode::create(int nKind, NetSystem& system)
{
    if (TheFactory())
        if (std::unique_ptr<NetGameMode> pMode = TheFactory()(nKind, system))
            return pMode;
    auto pMode = std::make_unique<NetGameMode>(system);
    pMode->rules().nGameMode = uint8_t(nKind);
    return pMode;
}

} // namespace Net
