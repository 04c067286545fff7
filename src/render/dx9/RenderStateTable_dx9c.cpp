/*
 * Maps interface render states to device states by indexing a table that the constructor fills
 * once and Translate only reads. An entry with a value list also maps the value by position; an
 * entry with an empty list passes it on.
 */
#include "render/dx9/RenderStateTable_dx9c.h"

#include "core/Logger.h"
#include "platform/gpu/RenderStates.h"

namespace {

constexpr const char* kRenderStateTabledx9cLog = "API\\dx9c.API3D";

void LogRejected(const char* pszWhat, uint32_t index, uint32_t value)
{
    Logger& logger = Logger::Instance();
    if (logger.IsEnabled(Logger::Error))
        logger.Log(Logger::Error, kRenderStateTabledx9cLog, __LINE__, "Render state %u: %s %u ignored", index, pszWhat, value);
}

} // namespace

RenderStateTable_dx9c::RenderStateTable_dx9c()
{
    // Positions stand for interface values: 0 to 10 become 1 to 11, then 11 becomes 14 and 12
    // becomes 15.
    const std::vector<uint32_t> blend = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 15};
    m_entries[0] = {gpu::RS_CULLMODE, {1, 3, 2}};
    m_entries[1] = {gpu::RS_FILLMODE, {2, 3}};
    m_entries[2] = {gpu::RS_STENCILREF, {}};
    m_entries[3] = {gpu::RS_DESTBLEND, blend};
    m_entries[4] = {gpu::RS_SRCBLEND, blend};
    // Indices 5 to 12 and 18 get no entry, so they keep state 0 and an empty list.
    m_entries[13] = {gpu::RS_DEPTHBIAS, {}};
    m_entries[14] = {gpu::RS_SLOPESCALEDEPTHBIAS, {}};
    m_entries[15] = {gpu::RS_FOGCOLOR, {}};
    m_entries[16] = {gpu::RS_FOGSTART, {}};
    m_entries[17] = {gpu::RS_FOGEND, {}};
    m_entries[19] = {gpu::RS_MULTISAMPLEANTIALIAS, {}};
    m_entries[20] = {gpu::RS_MULTISAMPLEMASK, {}};
}

bool RenderStateTable_dx9c::Translate(uint32_t index, uint32_t value, uint32_t& state, uint32_t& deviceValue) const
{
    if (index >= kStateCount) {
        LogRejected("unknown state, value", index, value);
        return false;
    }
    // Both outputs are written only on success; after false they hold what the caller put there.
    const Entry& entry = m_entries[index];
    if (!entry.values.empty() && value >= entry.values.size()) {
        // Reading past the value table would set an arbitrary device value.
        LogRejected("value out of range:", index, value);
        return false;
    }
    state = entry.state;
    deviceValue = entry.values.empty() ? value : entry.values[value];
    return true;
}
