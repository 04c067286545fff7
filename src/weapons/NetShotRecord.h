#pragma once
#include <cstdint>

// Which shot a projectile belongs to, for its network replica: the server's
// projectile and the client's own copy of the same shot carry the same key,
// by which the client binds its copy when the server's construction comes.
struct NetShotRecord {
    static constexpr uint32_t kUnassigned = 0xFFFFFFFFu;
    uint32_t dwIds[3] = {kUnassigned, kUnassigned, kUnassigned};
    uint32_t dwShooterId = kUnassigned;
};
