#pragma once
// The base of every device resource handed out by the graphics API, and of
// every image resource among them. Every operation has an answer for an
// object that lacks it (null, 0 or false), so a back end overrides only what
// its kind of resource does.

#include "core/RefClass.h"
#include "core/RefPtr.h"
#include "core/StringA.h"
#include "render/TextureLoadParams.h"

#include <cstdint>

class API3DResource_dx9c;
class API3DBaseTexture_dx9c;
class API3DTexture_dx9c;
class API3DCubeTexture_dx9c;
class API3DVolumeTexture_dx9c;
class API3DSurface_dx9c;
class API3DTexture;
class API3DCubeTexture;
class API3DVolumeTexture;
class API3DSurface;

// One level of an image resource as the device describes it.
struct API3DLevelDesc {
    uint32_t Width = 0;
    uint32_t Height = 0;
    uint32_t Depth = 0;
    uint32_t Format = 0;
    uint32_t MultiSampleType = 0;
    uint32_t MultiSampleQuality = 0;
};

struct API3DRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct API3DLockedRect {
    void* pBits = nullptr;
    int32_t Pitch = 0;
};

struct API3DLockedBox {
    void* pBits = nullptr;
    int32_t RowPitch = 0;
    int32_t SlicePitch = 0;
};

class API3DResource : public RefClass<0> {
public:
    ~API3DResource() override = default;

    virtual uint32_t GetPriority() { return 0; }
    // Creates the device object when missing and preloads it.
    virtual void PreLoad() {}
    virtual void SetPriority(uint32_t) {}
    // True when the device object exists or could now be created; only image
    // resources create theirs from a file.
    virtual bool CreateDeviceObject() { return IsCreated(); }
    virtual bool IsCreated() const = 0;
    virtual API3DResource_dx9c* AsResourceDx9c() { return nullptr; }
    virtual const API3DResource_dx9c* AsResourceDx9c() const { return nullptr; }
    virtual void* AsResourceDx10() { return nullptr; }
    virtual const void* AsResourceDx10() const { return nullptr; }
};

class API3DBaseTexture : public virtual API3DResource {
public:
    StringA m_sName = "UNKNOWN";
    TextureLoadParams m_Params;
    API3DBaseTexture* m_pOwner = nullptr;
    int32_t m_bModified = 0;

    virtual uint32_t GetLevelCount() const = 0;
    virtual void ReleaseDeviceTexture() {}
    virtual bool GetLevelDesc(uint32_t, API3DLevelDesc&) const { return false; }
    bool GetDesc(API3DLevelDesc& desc) const { return GetLevelDesc(0, desc); }
    // The object that stands for one level: surfaces answer with themselves
    // (or the texture they are a level of); textures give their level's surface.
    virtual RefPtr<API3DBaseTexture> GetSurfaceLevel(uint32_t nLevel);

    virtual API3DBaseTexture_dx9c* AsBaseTextureDx9c() { return nullptr; }
    virtual void* AsBaseTextureDx10() { return nullptr; }
    virtual API3DTexture* AsTexture() { return nullptr; }
    virtual API3DTexture_dx9c* AsTextureDx9c() { return nullptr; }
    virtual void* AsTextureDx10() { return nullptr; }
    virtual API3DCubeTexture* AsCubeTexture() { return nullptr; }
    virtual API3DCubeTexture_dx9c* AsCubeTextureDx9c() { return nullptr; }
    virtual void* AsCubeTextureDx10() { return nullptr; }
    virtual API3DVolumeTexture* AsVolumeTexture() { return nullptr; }
    virtual API3DVolumeTexture_dx9c* AsVolumeTextureDx9c() { return nullptr; }
    virtual void* AsVolumeTextureDx10() { return nullptr; }
    virtual API3DSurface* AsSurface() { return nullptr; }
    virtual API3DSurface_dx9c* AsSurfaceDx9c() { return nullptr; }
    virtual void* AsSurfaceDx10() { return nullptr; }

    // Marks the object and every owner above it as written by the device.
    void MarkModified();
};
