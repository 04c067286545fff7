#pragma once
// The vertex layout an effect expects, declared in its source by lines
// holding "VDADD(stream, TOKEN)" (per vertex) or "IDADD(stream, TOKEN)" (per
// instance), and kept in a ".dcl" cache next to the compiled variants.
// Element records have Direct3D 9's layout; the back ends derive from this
// class to make their device object after every successful load.

#include "core/RefClass.h"
#include "core/StringA.h"

#include <cstdint>
#include <string_view>

class API3DEffect;

struct VertexElement {
    uint16_t Stream;
    uint16_t Offset;
    uint8_t Type;
    uint8_t Method;
    uint8_t Usage;
    uint8_t UsageIndex;
};
static_assert(sizeof(VertexElement) == 8);

class VERTEXDECLARATION : public RefClass<0> {
public:
    static constexpr uint32_t kMaxRecords = 256;   // elements and the end marker
    static constexpr uint32_t kMaxStreams = 8;
    static constexpr VertexElement kEnd = {0xFF, 0, 17, 0, 0, 0};

    uint32_t m_nStreams = 0;
    uint32_t m_nElements = 0;
    VertexElement m_Elements[kMaxRecords];
    uint32_t m_InstanceFlags[kMaxRecords];
    uint32_t m_bHasInstancing = 0;
    uint32_t m_StreamInstanced[kMaxStreams] = {};

    VERTEXDECLARATION();
    ~VERTEXDECLARATION() override = default;

    // Reads a ".dcl" cache; false for a missing, short, oversized or
    // inconsistent file, leaving the declaration as it was.
    virtual bool LoadCache(API3DEffect* pEffect, const StringA& sCachePath);
    // Parses the declaration lines of an effect source and writes the cache.
    virtual bool LoadFromSource(API3DEffect* pEffect, const StringA& sSourcePath, const StringA& sCachePath);

    // The same parse over text already in memory, without writing a cache.
    bool ParseSource(std::string_view text);
    // Checks the streams and fills the per-stream flags.
    bool AnalyseStreams();
    // Takes over the layout of a checked trial declaration.
    void AdoptLayout(const VERTEXDECLARATION& trial);
    uint32_t CountStreams() const;

    static uint32_t TypeSize(uint8_t type);
    static bool WriteDeclarationCache(const StringA& sPath, const VertexElement* pRecords, const uint32_t* pFlags,
                                      uint32_t nRecords);
};

// Lookups of renderers; all stop at the end marker.
uint32_t GetStreamStride(const VERTEXDECLARATION& decl, uint32_t stream);
int32_t FindElementOffset(const VERTEXDECLARATION& decl, uint8_t usage, uint8_t usageIndex);
int32_t GetElementType(const VERTEXDECLARATION& decl, uint8_t usage, uint8_t usageIndex, int32_t stream);
