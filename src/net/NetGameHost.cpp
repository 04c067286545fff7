/*
 * Keeps the one registered game host as a plain pointer, null until set.
 */
#include "net/NetGameHost.h"

namespace Net {

namespace {
NetGameHost* s_pHost = nullptr;
}

void NetGameHost::set(NetGameHost* pHost) noexcept
{
    s_pHost = pHost;
}

NetGameHost* NetGameHost::get() noexcept
{
    return s_pHost;
}

} // namespace Net
