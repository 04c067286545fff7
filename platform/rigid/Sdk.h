#pragma once
#include "platform/rigid/Callbacks.h"
#include "platform/rigid/Descs.h"

#include <memory>
#include <vector>

namespace rigid {

class Scene;

// The rigid-body library's root object: it makes scenes and passes the
// library's errors to the program's output stream.
class Sdk {
public:
    // Null when the library cannot start (it always can here).
    static std::unique_ptr<Sdk> Create(OutputStream* output);
    ~Sdk();
    Sdk(const Sdk&) = delete;
    Sdk& operator=(const Sdk&) = delete;

    // A hardware scene is never made: such a request fails with an error and
    // the caller retries in software.
    Scene* createScene(const SceneDesc& desc);
    void releaseScene(Scene* scene);
    uint32_t getNbScenes() const { return uint32_t(m_scenes.size()); }
    // Scenes made by every library object of the process so far.
    static uint64_t ScenesMade();

    // Numbered parameters kept for the program; the layer reads none.
    void setParameter(int index, float value);
    float getParameter(int index) const;

    OutputStream* getOutputStream() const { return m_pOutput; }
    void reportError(int code, const char* message, const char* file, int line) const;

private:
    explicit Sdk(OutputStream* output);

    OutputStream* m_pOutput;
    std::vector<std::unique_ptr<Scene>> m_scenes;
    float m_parameters[128] = {};
};

} // namespace rigid
