#pragma once
#include "core/Array.h"
#include "core/List.h"
#include "core/StringA.h"
#include "core/Vector.h"
#include "edax/EdaxStruct.h"
#include "naval/NavalEffectRecords.h"

#include <cstdint>

class CAbstract3DObject;

// One hull part of a vessel: its mesh, the mesh holding its locators, and
// the pump and bubble effects played at those locators.
struct NavalHullPart : EdaxStruct {
    StringA mesh;
    StringA locations;
    StringA pomp_particle_effect;
    ARRAY<StringA> pomp_locator;
    StringA bubble_particle_effect;
    ARRAY<StringA> bubble_locator;
    // The part's scene objects once the vessel is built (not owned here:
    // they are children of the vessel).
    CAbstract3DObject* m_pObject = nullptr;
    CAbstract3DObject* m_pLocations = nullptr;
    // The pump emitters started at load (children of the locations object).
    ARRAY<CAbstract3DObject*> m_pompEmitters;
    bool m_bBubblesStarted = false;

    void Transfer(EdaxArchive& ar) override;
    // Reads the record, then makes the game objects of the part's meshes.
    void LoadXml(XmlDocument& doc) override;
};

// A seam between hull parts; breaking weld k separates parts 0..k from the
// parts after k.
struct NavalWeld : EdaxStruct {
    struct BreakAni : EdaxStruct {
        StringA ani;
        uint32_t part = 0;
        void Transfer(EdaxArchive& ar) override;
    };
    struct ParticleEffect : EdaxStruct {
        StringA emitter;
        StringA locator;
        uint32_t part = 0;
        int periods = 0;
        void Transfer(EdaxArchive& ar) override;
    };
    struct Gag : EdaxStruct {
        StringA mesh;
        StringA locator;
        uint32_t part = 0;
        // The object put over the break, once made; released with the vessel.
        CAbstract3DObject* m_pObject = nullptr;
        void Transfer(EdaxArchive& ar) override;
        void LoadXml(XmlDocument& doc) override;
    };

    LIST<BreakAni> break_ani;
    LIST<ParticleEffect> particle_effect;
    LIST<Gag> gag;
    float distance = 0.0f;

    void Transfer(EdaxArchive& ar) override;
};

// Consecutive hull parts that float as one body of their own after a division.
struct NavalHullUnion : EdaxStruct {
    LIST<uint32_t> part;
    StringA phys_model;
    float3 max_focus_offset{};
    float3 min_focus_offset{};
    float max_mass_offset = 0.0f;
    float flood_mass_koeff = 0.0f;
    float flood_focus_koeff = 0.0f;
    float3 focus_offset_speed{};
    float mass_offset_speed = 0.0f;
    float3 COM_offset{};
    ARRAY<NavalFoamSpotDescription> foam_spot;
    // The physics model's file as found while the vessel's folder was searched.
    StringA m_sModelPath;

    void Transfer(EdaxArchive& ar) override;
};
