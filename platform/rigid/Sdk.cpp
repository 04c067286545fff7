/*
 * Creates scenes, owns them and hands out plain pointers, which dangle once releaseScene or the
 * Sdk's destruction frees the scene. Errors go to the output given at creation, or nowhere if it
 * is null.
 */
#include "platform/rigid/Sdk.h"

#include "platform/rigid/Scene.h"

#include <algorithm>
#include <atomic>

namespace rigid {
namespace {
// Counts across all Sdk objects and does not drop when a scene is released.
std::atomic<uint64_t> s_nScenesMade{0};
} // namespace

uint64_t Sdk::ScenesMade() { return s_nScenesMade.load(); }

std::unique_ptr<Sdk> Sdk::Create(OutputStream* output) { return std::unique_ptr<Sdk>(new Sdk(output)); }

Sdk::Sdk(OutputStream* output) : m_pOutput(output) {}

Sdk::~Sdk() = default;

Scene* Sdk::createScene(const SceneDesc& desc)
{
    // Refused without an error report, so callers must check for null.
    if (desc.hardware)
        return nullptr;
    // Scene's constructor is private and Sdk its friend, which rules out std::make_unique.
    m_scenes.push_back(std::unique_ptr<Scene>(new Scene(*this, desc)));
    ++s_nScenesMade;
    return m_scenes.back().get();
}

void Sdk::releaseScene(Scene* scene)
{
    // Matches by address without dereferencing, so null or an already released pointer normally
    // ends in the error below.
    const auto it = std::find_if(m_scenes.begin(), m_scenes.end(), [&](const auto& p) { return p.get() == scene; });
    if (it == m_scenes.end()) {
        reportError(ErrorInvalidParameter, "Sdk::releaseScene: unknown scene", __FILE__, __LINE__);
        return;
    }
    m_scenes.erase(it);
}

void Sdk::setParameter(int index, float value)
{
    if (index >= 0 && index < int(std::size(m_parameters)))
        m_parameters[index] = value;
}

float Sdk::getParameter(int index) const
{
    // An index out of range reads as 0, the same as a parameter set to 0.
    return index >= 0 && index < int(std::size(m_parameters)) ? m_parameters[index] : 0.0f;
}

void Sdk::reportError(int code, const char* message, const char* file, int line) const
{
    if (m_pOutput)
        m_pOutput->reportError(code, message, file, line);
}

} // namespace rigid
