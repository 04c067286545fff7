/*
 * Builds vertex layouts from effect source text or from a binary cache, and answers lookups on
 * them. Both ways in fill a temporary declaration, have AnalyseStreams judge it and copy it over
 * with AdoptLayout only when it passes, so a refused input leaves the current layout alone.
 * LoadFromSource also writes the cache that LoadCache reads back. Elements are kept in declaration
 * order and closed by an end record, which is what stops the lookups; the instance flags run
 * parallel to the elements, one for one.
 */
#include "render/VERTEXDECLARATION.h"

#include "core/Logger.h"
#include "platform/os/Files.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// These numbers go into the cache files as they are, so changing one makes existing caches mean
// something else. They follow Direct3D 9's declaration types and usages.
enum : uint8_t { T_FLOAT1 = 0, T_FLOAT2 = 1, T_FLOAT3 = 2, T_FLOAT4 = 3, T_COLOR = 4, T_SHORT2 = 6, T_UBYTE4N = 8,
                 T_FLOAT16_4 = 16 };
enum : uint8_t { U_POSITION = 0, U_BLENDWEIGHT = 1, U_BLENDINDICES = 2, U_NORMAL = 3, U_TEXCOORD = 5,
                 U_TANGENT = 6, U_BINORMAL = 7, U_COLOR = 10 };
// Zero and One are fixed usage indices; Texture and Weight take the next number from a counter
// that ParseSource keeps for the whole declaration.
enum class Index : uint8_t { Zero, One, Texture, Weight };

struct Token {
    const char* name;
    uint8_t type;
    uint8_t usage;
    Index index;
};

constexpr Token kTokens[] = {
    {"POSITION1", T_FLOAT1, U_POSITION, Index::Zero},      {"POSITION2", T_FLOAT2, U_POSITION, Index::Zero},
    {"POSITION3", T_FLOAT3, U_POSITION, Index::Zero},      {"POSITION4", T_FLOAT4, U_POSITION, Index::Zero},
    {"POSITION2S", T_SHORT2, U_POSITION, Index::Zero},     {"NORMAL3", T_FLOAT3, U_NORMAL, Index::Zero},
    {"NORMAL4", T_FLOAT4, U_NORMAL, Index::Zero},          {"NORMAL2S", T_SHORT2, U_NORMAL, Index::Zero},
    {"DIFFUSE", T_COLOR, U_COLOR, Index::Zero},            {"SPECULAR", T_COLOR, U_COLOR, Index::One},
    {"TEX1", T_FLOAT1, U_TEXCOORD, Index::Texture},        {"TEX2", T_FLOAT2, U_TEXCOORD, Index::Texture},
    {"TEX3", T_FLOAT3, U_TEXCOORD, Index::Texture},        {"TEX4", T_FLOAT4, U_TEXCOORD, Index::Texture},
    {"TEX2S", T_SHORT2, U_TEXCOORD, Index::Texture},       {"TANGENT", T_FLOAT3, U_TANGENT, Index::Zero},
    {"BINORMAL", T_FLOAT3, U_BINORMAL, Index::Zero},       {"BLENDINDEX4", T_COLOR, U_BLENDINDICES, Index::Zero},
    {"BLENDWEIGHT1", T_FLOAT1, U_BLENDWEIGHT, Index::Weight}, {"BLENDWEIGHT2", T_FLOAT2, U_BLENDWEIGHT, Index::Weight},
    {"BLENDWEIGHT3", T_FLOAT3, U_BLENDWEIGHT, Index::Weight}, {"BLENDWEIGHT4", T_FLOAT4, U_BLENDWEIGHT, Index::Weight},
    {"BLENDWEIGHT4H", T_FLOAT16_4, U_BLENDWEIGHT, Index::Weight},
    {"BLENDWEIGHT4B", T_UBYTE4N, U_BLENDWEIGHT, Index::Weight},
};

const Token* FindToken(std::string_view name)
{
    for (const Token& t : kTokens)
        if (name == t.name)
            return &t;
    return nullptr;
}

std::string_view TrimLeft(std::string_view s)
{
    // The cast matters: isspace is undefined for negative char values, which bytes above 127 can
    // be.
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    return s;
}

std::string_view TrimRight(std::string_view s)
{
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

struct ParsedLine {
    uint32_t stream = 0;
    const Token* token = nullptr;
    bool instanced = false;
};

// False for a line that declares nothing.
bool ParseLine(std::string_view line, ParsedLine& out)
{
    line = line.substr(0, line.find(';'));
    size_t at = line.find("VDADD");
    // VDADD wins when a line holds both words, and one line yields at most one element.
    out.instanced = at == std::string_view::npos;
    if (out.instanced)
        at = line.find("IDADD");
    if (at == std::string_view::npos)
        return false;
    line.remove_prefix(at + 5);
    const size_t open = line.find('(');
    if (open == std::string_view::npos)
        return false;
    line.remove_prefix(open + 1);
    const size_t comma = line.find(',');
    if (comma == std::string_view::npos)
        return false;
    std::string_view number = TrimLeft(line.substr(0, comma));
    uint64_t stream = 0;
    // Stops at the first non-digit, so an empty number reads as 0, and once the value reaches
    // 65536, so a long number can't overflow; ParseSource then refuses it as out of range.
    for (size_t i = 0; i < number.size() && std::isdigit(static_cast<unsigned char>(number[i])) && stream < 0x10000; ++i)
        stream = stream * 10 + uint64_t(number[i] - '0');
    line.remove_prefix(comma + 1);
    const size_t close = line.find(')');
    if (close == std::string_view::npos)
        return false;
    out.token = FindToken(TrimRight(TrimLeft(line.substr(0, close))));
    out.stream = uint32_t(stream);
    // An unknown token makes the line count as no declaration: ParseSource skips it and logs
    // nothing.
    return out.token != nullptr;
}

void Refuse(const char* pszWhy)
{
    Logger& log = Logger::Instance();
    if (log.IsEnabled(Logger::Warning))
        log.Log(Logger::Warning, "API\\VertexDeclaration", __LINE__, "Vertex declaration refused: %s", pszWhy);
}

// Stream numbers must start at 0 and leave no gap, below the stream limit.
bool StreamsAreDense(const VertexElement* pElements, uint32_t count)
{
    bool used[VERTEXDECLARATION::kMaxStreams] = {};
    for (uint32_t i = 0; i < count; ++i) {
        if (pElements[i].Stream >= VERTEXDECLARATION::kMaxStreams)
            return false;
        used[pElements[i].Stream] = true;
    }
    bool gap = false;
    // Streams 0 and 2 give used, unused, used: the gap seen at 1 makes 2 fail. No elements at all
    // passes.
    for (bool u : used) {
        if (u && gap)
            return false;
        gap = gap || !u;
    }
    return true;
}

} // namespace

VERTEXDECLARATION::VERTEXDECLARATION()
{
    // The end record makes a new declaration readable as an empty one; the slots after it are not
    // set.
    m_Elements[0] = kEnd;
    m_InstanceFlags[0] = 0;
}

uint32_t VERTEXDECLARATION::TypeSize(uint8_t type)
{
    // Size in bytes. The 0 for unknown types lets LoadCache reject them, and the end record's type
    // 17 falls there too. Plain numbers are types that no token produces but a cache may hold.
    switch (type) {
    case T_FLOAT1: case T_COLOR: case 5: case T_SHORT2: case T_UBYTE4N: case 9: case 11: case 13: case 14:
    case 15: return 4;
    case T_FLOAT2: case 7: case 10: case 12: case T_FLOAT16_4: return 8;
    case T_FLOAT3: return 12;
    case T_FLOAT4: return 16;
    default: return 0;
    }
}

uint32_t VERTEXDECLARATION::CountStreams() const
{
    uint32_t n = 0;
    for (uint32_t i = 0; i < m_nElements && i < kMaxRecords; ++i) {
        uint32_t j = 0;
        while (j < i && m_Elements[j].Stream != m_Elements[i].Stream)
            ++j;
        n += j == i;
    }
    return n;
}

// Judges a layout: each stream must be wholly per vertex or wholly per instance, with at most one
// instanced stream and at least one per-vertex stream, so an empty layout fails. Members are
// changed before the verdict is known, which is why both loaders run it on a trial object.
bool VERTEXDECLARATION::AnalyseStreams()
{
    m_nStreams = CountStreams();
    // Once the streams are dense they are exactly 0 to m_nStreams - 1, so the loops below can
    // index by them.
    if (m_nStreams > kMaxStreams || !StreamsAreDense(m_Elements, m_nElements))
        return false;
    enum { Undecided, PerVertex, PerInstance } kind[kMaxStreams] = {};
    for (uint32_t i = 0; i < m_nElements; ++i) {
        auto& k = kind[m_Elements[i].Stream];
        const auto wanted = m_InstanceFlags[i] ? PerInstance : PerVertex;
        if (k == Undecided)
            k = wanted;
        else if (k != wanted)
            return false;
    }
    uint32_t instanced = 0, perVertex = 0;
    for (uint32_t s = 0; s < m_nStreams; ++s) {
        m_StreamInstanced[s] = kind[s] == PerInstance;
        if (kind[s] == PerInstance) {
            m_bHasInstancing = 1;
            ++instanced;
        } else {
            ++perVertex;
        }
    }
    return instanced < 2 && perVertex > 0;
}

bool VERTEXDECLARATION::ParseSource(std::string_view text)
{
    VertexElement elements[kMaxRecords];
    uint32_t flags[kMaxRecords];
    // Elements are packed per stream without padding: POSITION3 then TEX2 in stream 0 get offsets
    // 0 and 12, and the next one 20.
    uint32_t offsets[kMaxStreams] = {};
    uint32_t count = 0;
    // Counted across streams, so a TEX2 in stream 0 and another in stream 1 get usage indices 0
    // and 1.
    uint8_t textures = 0, weights = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        ParsedLine line;
        const bool ok = ParseLine(text.substr(pos, end - pos), line);
        pos = end + 1;
        if (!ok)
            continue;
        if (line.stream >= kMaxStreams) {
            Refuse("stream number out of range");
            return false;
        }
        // Keeps one slot for the end record, so 255 elements are the most.
        if (count + 1 >= kMaxRecords) {
            Refuse("too many elements");
            return false;
        }
        const Token& t = *line.token;
        const uint8_t index = t.index == Index::One ? 1 : t.index == Index::Texture ? textures++
                              : t.index == Index::Weight ? weights++ : 0;
        elements[count] = {uint16_t(line.stream), uint16_t(offsets[line.stream]), t.type, 0, t.usage, index};
        flags[count] = line.instanced ? 1 : 0;
        offsets[line.stream] += TypeSize(t.type);
        if (offsets[line.stream] > 0xFFFF) {
            Refuse("stream too wide");
            return false;
        }
        ++count;
    }
    if (count == 0)
        return false;
    if (!StreamsAreDense(elements, count)) {
        Refuse("stream numbers leave a gap");
        return false;
    }
    // Checked on a copy, so that a refused layout leaves this one as it was.
    VERTEXDECLARATION trial;
    std::memcpy(trial.m_Elements, elements, sizeof(VertexElement) * count);
    std::memcpy(trial.m_InstanceFlags, flags, sizeof(uint32_t) * count);
    trial.m_Elements[count] = kEnd;
    trial.m_InstanceFlags[count] = 0;
    trial.m_nElements = count;
    if (!trial.AnalyseStreams())
        return false;
    AdoptLayout(trial);
    return true;
}

// Copies both arrays whole, so the trial must already carry its end record. The instancing flag is
// merged, staying 1 once set, while the per-stream flags are replaced.
void VERTEXDECLARATION::AdoptLayout(const VERTEXDECLARATION& trial)
{
    m_nStreams = trial.m_nStreams;
    m_nElements = trial.m_nElements;
    std::memcpy(m_Elements, trial.m_Elements, sizeof(m_Elements));
    std::memcpy(m_InstanceFlags, trial.m_InstanceFlags, sizeof(m_InstanceFlags));
    m_bHasInstancing = m_bHasInstancing | trial.m_bHasInstancing;
    std::memcpy(m_StreamInstanced, trial.m_StreamInstanced, sizeof(m_StreamInstanced));
}

bool VERTEXDECLARATION::LoadFromSource(API3DEffect*, const StringA& sSourcePath, const StringA& sCachePath)
{
    FILE* f = os::OpenFile(sSourcePath.View(), "rb");
    if (!f)
        return false;
    std::string text;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0)
        text.append(buffer, n);
    std::fclose(f);
    if (!ParseSource(text))
        return false;
    // The new layout is already in place here, so false from a failed cache write doesn't mean the
    // old one was kept. The extra record is the end marker.
    return WriteDeclarationCache(sCachePath, m_Elements, m_InstanceFlags, m_nElements + 1);
}

bool VERTEXDECLARATION::LoadCache(API3DEffect*, const StringA& sCachePath)
{
    FILE* f = os::OpenFile(sCachePath.View(), "rb");
    if (!f)
        return false;
    // Room for the count, 12 bytes for each of 256 records and one byte more, so that an oversized
    // file reads as too long instead of being cut to a valid size.
    std::vector<uint8_t> data(4 + 12 * kMaxRecords + 1);
    const size_t size = std::fread(data.data(), 1, data.size(), f);
    std::fclose(f);
    uint32_t records = 0;
    if (size >= 4)
        std::memcpy(&records, data.data(), 4);
    // Two records are the least: one element and the end. Three elements make 4 records, so the
    // file must have exactly 4 + 48 = 52 bytes.
    if (size < 4 || records < 2 || records > kMaxRecords || size != 4 + 12 * size_t(records)) {
        Refuse("damaged cache file");
        return false;
    }
    VERTEXDECLARATION trial;
    std::memcpy(trial.m_Elements, data.data() + 4, 8 * size_t(records));
    std::memcpy(trial.m_InstanceFlags, data.data() + 4 + 8 * size_t(records), 4 * size_t(records));
    trial.m_nElements = records - 1;
    const VertexElement& end = trial.m_Elements[records - 1];
    bool ok = std::memcmp(&end, &kEnd, sizeof(kEnd)) == 0 && trial.m_InstanceFlags[records - 1] == 0;
    for (uint32_t i = 0; ok && i < trial.m_nElements; ++i) {
        const VertexElement& e = trial.m_Elements[i];
        // Stream numbers are left to AnalyseStreams, which refuses anything from 8 up, an early
        // end marker included.
        ok = e.Type < 17 && TypeSize(e.Type) > 0 && e.Method == 0 && e.Usage <= 13 && trial.m_InstanceFlags[i] <= 1;
    }
    if (!ok || !trial.AnalyseStreams()) {
        Refuse("damaged cache file");
        return false;
    }
    AdoptLayout(trial);
    return true;
}

bool VERTEXDECLARATION::WriteDeclarationCache(const StringA& sPath, const VertexElement* pRecords,
                                              const uint32_t* pFlags, uint32_t nRecords)
{
    const std::string_view path = sPath.View();
    const size_t slash = path.find_last_of("\\/");
    if (slash == std::string_view::npos || nRecords == 0 || nRecords > kMaxRecords)
        return false;
    if (!os::CreateFolders(path.substr(0, slash)))
        return false;
    // Count, then all elements, then all flags, in the machine's own byte order; LoadCache relies
    // on this order. nRecords includes the end record.
    std::vector<uint8_t> data(4 + 12 * size_t(nRecords));
    std::memcpy(data.data(), &nRecords, 4);
    std::memcpy(data.data() + 4, pRecords, 8 * size_t(nRecords));
    std::memcpy(data.data() + 4 + 8 * size_t(nRecords), pFlags, 4 * size_t(nRecords));
    return os::WriteFileWhole(path, data.data(), data.size());
}

uint32_t GetStreamStride(const VERTEXDECLARATION& decl, uint32_t stream)
{
    uint32_t stride = 0;
    for (uint32_t i = 0; i < VERTEXDECLARATION::kMaxRecords && decl.m_Elements[i].Stream != 0xFF; ++i) {
        const VertexElement& e = decl.m_Elements[i];
        // Takes the furthest end of any element, not the sum of sizes; a stream without elements
        // gives 0.
        if (e.Stream == stream && e.Offset + VERTEXDECLARATION::TypeSize(e.Type) > stride)
            stride = e.Offset + VERTEXDECLARATION::TypeSize(e.Type);
    }
    return stride;
}

int32_t FindElementOffset(const VERTEXDECLARATION& decl, uint8_t usage, uint8_t usageIndex)
{
    for (uint32_t i = 0; i < VERTEXDECLARATION::kMaxRecords && decl.m_Elements[i].Stream != 0xFF; ++i) {
        const VertexElement& e = decl.m_Elements[i];
        // Only stream 0 is searched; an offset of 0 is a valid hit, so compare the result with -1.
        if (e.Stream == 0 && e.Usage == usage && e.UsageIndex == usageIndex)
            return e.Offset;
    }
    return -1;
}

int32_t GetElementType(const VERTEXDECLARATION& decl, uint8_t usage, uint8_t usageIndex, int32_t stream)
{
    for (uint32_t i = 0; i < VERTEXDECLARATION::kMaxRecords && decl.m_Elements[i].Stream != 0xFF; ++i) {
        const VertexElement& e = decl.m_Elements[i];
        // A negative stream matches all streams, and the first hit in declaration order wins. Type
        // 0 is a valid result, unlike -1.
        if ((stream < 0 || e.Stream == uint32_t(stream)) && e.Usage == usage && e.UsageIndex == usageIndex)
            return e.Type;
    }
    return -1;
}
