#pragma once
#include "app/MissionAssetLoader.h"

#include <utility>

// One reference to a texture, released through the loader that made it; it
// keeps the texture alive independently of the cache that handed it out.
class MissionTextureRef {
public:
    MissionTextureRef() noexcept = default;
    // Adds a reference.
    MissionTextureRef(API3DTexture* pTexture, IMissionAssetLoader* pLoader) : m_pTexture(pTexture), m_pLoader(pLoader) {
        if (m_pTexture && m_pLoader)
            m_pLoader->AddTextureRef(m_pTexture);
    }
    MissionTextureRef(const MissionTextureRef& other) : MissionTextureRef(other.m_pTexture, other.m_pLoader) {}
    MissionTextureRef(MissionTextureRef&& other) noexcept
        : m_pTexture(std::exchange(other.m_pTexture, nullptr)), m_pLoader(std::exchange(other.m_pLoader, nullptr)) {}
    MissionTextureRef& operator=(MissionTextureRef other) noexcept {
        std::swap(m_pTexture, other.m_pTexture);
        std::swap(m_pLoader, other.m_pLoader);
        return *this;
    }
    ~MissionTextureRef() {
        if (m_pTexture && m_pLoader)
            m_pLoader->ReleaseTexture(m_pTexture);
    }

    API3DTexture* Get() const noexcept { return m_pTexture; }
    explicit operator bool() const noexcept { return m_pTexture != nullptr; }

private:
    API3DTexture* m_pTexture = nullptr;
    IMissionAssetLoader* m_pLoader = nullptr;
};
