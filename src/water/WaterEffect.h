#pragma once
#include "core/Array.h"
#include "core/FrameSignal.h"
#include "core/Matrix.h"
#include "core/RefPtr.h"
#include "core/StringA.h"
#include "core/Vector.h"
#include "edax/EdaxStruct.h"
#include "edax/EdaxTransport.h"
#include "render/API3DMaterial.h"
#include "render/API3DResource.h"

#include <sigc++/signal.h>

#include <memory>

struct DropHeightMap;

// A short event on the sea (a splash, a torpedo drop): particle emitters to
// start, drops that raise local waves and decals projected on the water,
// each on its own interval. The water object keeps a library of them, read
// from "/ENVIRONMENTS/SEA/EFFECTS/", and plays copies.
struct WATER_EFFECT : EdaxStruct {
    // Starts a particle effect (or scheme) by name at a fraction of the
    // effect's duration.
    struct EMIT : EdaxStruct {
        float fIntStartTime = 0.0f;
        StringA sEmitterName;

        void Transfer(EdaxArchive& ar) override;
    };

    // A local wave: start and length are fractions of the effect's duration,
    // the size curve scales the radius over the drop's own time.
    struct DROP : EdaxStruct {
        float fIntStartTime = 0.0f;
        float fIntDuration = 1.0f;
        float fAmplitude = 0.0f;
        float fNormalPower = 0.0f;
        Modifier fmSize;
        StringA sTextureName;
        // Taken on load in the projected-grid water modes, for their drop pass.
        RefPtr<API3DBaseTexture> m_pTexture;
        // The wave profile of the texture, from the process-wide cache (read
        // on the main thread when the drop loads); null adds no wave.
        const DropHeightMap* m_pHeightMap = nullptr;

        void Transfer(EdaxArchive& ar) override;
        // Resolves the texture name to its full path, then takes the texture.
        void LoadXml(XmlDocument& doc) override;
    };

    // A decal on the water: start and length in seconds after the effect's
    // start; colour and sizes over the decal's own time.
    struct PROJ : EdaxStruct {
        float fIntStartTime = 0.0f;
        float fIntDuration = 1.0f;
        Modifier4 vcmColor;
        Modifier2 vcmSize;
        StringA sFlatTechnique;
        StringA sDynamicTechnique;
        StringA sSea3Technique;
        ARRAY<StringA> vecTextureNames;
        // The textures of vecTextureNames, last name first.
        ARRAY<RefPtr<API3DBaseTexture>> m_aTextures;
        // The techniques' materials, taken once (with the water's effects,
        // so that no frame loads them).
        RefPtr<API3DMaterial> m_pFlatMaterial;
        RefPtr<API3DMaterial> m_pDynamicMaterial;
        RefPtr<API3DMaterial> m_pSeaMaterial;

        void Transfer(EdaxArchive& ar) override;
        // Resolves and takes every texture; in water mode 4 the technique
        // comes from the Direct3D 10 sea's folder.
        void LoadXml(XmlDocument& doc) override;
        // Forgets the textures and takes them again from the names.
        void ReloadTextures();
        // The materials a water mode draws with (1: flat and dynamic, else
        // the sea's), unless already taken.
        void LoadMaterials(uint32_t dwWaterMode);
    };

    // What a caller may follow of a playing instance: one signal every frame,
    // one when it ends.
    struct Notify {
        FrameSignal<void(WATER_EFFECT*)> signalFrame;
        sigc::signal<void(WATER_EFFECT*)> signalEnd;
    };

    // Owns an instance's notification record. Copying an effect never
    // copies who follows it: a copy starts without one.
    struct NotifyHolder {
        NotifyHolder() = default;
        NotifyHolder(const NotifyHolder&) noexcept {}
        NotifyHolder& operator=(const NotifyHolder&) noexcept { return *this; }
        std::unique_ptr<Notify> p;
    };

    // An effect shorter than this has no time line to divide by.
    static constexpr float kShortestEffect = 1e-6f;

    void Transfer(EdaxArchive& ar) override;
    // The instance's notification record, made on first request.
    Notify& GetNotify();
    // Elapsed time over duration at a game time. An effect too short to
    // divide by is over once any time has passed since its start, as if one
    // frame had spanned it whole.
    float ProgressAt(float fTime) const noexcept;

    float2 vcPos;
    float3 vcScale;
    float fCreationTime = 0.0f;
    float fRotate = 0.0f;
    StringA sName;
    float duration = 0.0f;
    ARRAY<EMIT> vecEmitters;
    ARRAY<DROP> vecDrops;
    ARRAY<PROJ> vecProjz;

    // Run time, never stored: elapsed time over duration, and the rotation
    // of a playing instance.
    float m_fProgress = 0.0f;
    bool m_bRotate = false;
    float3x3 m_mRotation;
    NotifyHolder m_notify;
};
