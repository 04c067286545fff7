/*
 * Reads a particle layer's settings from XML, writes them back, and prepares what the layer needs
 * at run time: its textures, a plain copy of its mesh, and flag bits telling which curves matter.
 * The bits let the particle code skip curves that have no effect. Loading runs in a fixed order,
 * with settings and curves first, then the mesh, the flags and last the mesh radius, because each
 * later step reads what the earlier ones set.
 */
#include "view/ParticleDesc.h"

#include "core/FileSystem.h"
#include "core/XmlDocument.h"
#include "render/CAPID3D.h"
#include "render/TextureLoadParams.h"
#include "scene/XMesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr const char* kParticleFolder = "/PARTICLES/";

// The curve keys in file order, with the kind of each.
template <class Visitor>
void VisitParticleCurves(ParticleDesc& d, Visitor&& visit) {
    // Loading and saving both walk this one list, so a curve added here is handled by both under
    // the same key. The visitor must accept each curve type in the list.
    visit("number", d.number);
    visit("life_time", d.life_time);
    visit("random_life_time", d.random_life_time);
    visit("velocity", d.velocity);
    visit("random_velocity", d.random_velocity);
    visit("direction", d.direction);
    visit("random_direction", d.random_direction);
    visit("random_spin", d.random_spin);
    visit("random_size", d.random_size);
    visit("random_aspect", d.random_aspect);
    visit("fade_color", d.fade_color);
    visit("resistance", d.resistance);
    visit("size", d.size);
    visit("spin", d.spin);
    visit("gravity", d.gravity);
    visit("random_gravity", d.random_gravity);
    visit("random_offset", d.random_offset);
    visit("color", d.color);
    visit("hdr_color", d.hdr_color);
    visit("shadow_color", d.shadow_color);
    visit("distortion_intensity", d.distortion_intensity);
}

// Reads three floats at a byte offset of a vertex, when they lie inside it.
bool ReadParticleVertexFloats(const uint8_t* pVertex, int nOffset, uint32_t dwStride, float* pOut, int nCount) {
    // A refused read leaves the output as it was. With a stride of 32, two floats at offset 24 end
    // exactly at 32 and are read; three would end at 36 and are refused.
    if (nOffset < 0 || static_cast<uint32_t>(nOffset) + nCount * sizeof(float) > dwStride)
        return false;
    std::memcpy(pOut, pVertex + nOffset, nCount * sizeof(float));
    return true;
}

} // namespace

ParticleDesc::ParticleDesc() {
    // Both intensities start as a constant 1, which leaves the brightness or distortion unscaled.
    hdr_color.AddKey(0.0f, 1.0f);
    distortion_intensity.AddKey(0.0f, 1.0f);
}

bool IsCurveInUse(const KeyCurve& curve) {
    const int n = curve.GetCount();
    // A single zero key counts as unused, but two zero keys count as in use. The negated
    // comparison makes a lone NaN key count as in use too.
    return n >= 2 || (n == 1 && !(curve.m_keys[0].value == 0.0f));
}

bool IsCurveInUse(const modifier3& curve) {
    return IsCurveInUse(curve.x) || IsCurveInUse(curve.y) || IsCurveInUse(curve.z);
}

// Looks at the key values only, and gives 0 for an empty curve: keys of -3 and 2 give 3.
float GetCurveMaxAbs(const KeyCurve& curve) {
    float fMax = 0.0f;
    for (int i = 0; i < curve.GetCount(); ++i)
        fMax = std::max(fMax, std::fabs(curve.m_keys[i].value));
    return fMax;
}

void ParticleDesc::LoadXml(XmlDocument& doc) {
    // Numbers pass the document's checked reader: a refused one keeps the
    // layer's value and is logged; a missing one reads as 0.
    doc.ReadChildNumber("type", type, NumberRange{0, KIND_COUNT - 1});
    behaviour = static_cast<uint32_t>(doc.ReadInt("behaviour"));   // a word of bits
    doc.ReadChildNumber("area", area, NumberRange{0, CUBE_V});
    name = doc.ReadText("name");
    VisitParticleCurves(*this, [&doc](const char* pszKey, auto& curve) { curve.LoadXml(doc, pszKey); });
    doc.ReadChildNumber("priority", priority);
    doc.ReadChildNumber("max_container_size", max_container_size, kNotNegative);
    camera_mask = doc.ReadInt("camera_mask");
    mesh = doc.ReadText("mesh");
    // Emptied first, so that loading into a used layer replaces its textures instead of adding to
    // them.
    texture_names.SetSize(0);
    textures.SetSize(0);
    if (doc.EnterChild("texture")) {
        do
            AddTexture(StringA(doc.GetText()));
        while (doc.NextSibling("texture"));
    }
    doc.ReadChildNumber("texture_sequence_period", texture_sequence_period, kNotNegative);
    doc.ReadChildNumber("random_skip", random_skip, kNotNegative);
    doc.ReadChildNumber("far_distance", far_distance, kNotNegative);
    // A missing distance reads as 0 and so becomes the default; a distance of 0 therefore cannot
    // be set from the file. The global limit below works the same way.
    if (std::fabs(far_distance) < 0.000001f)
        far_distance = kDefaultFarDistance;
    doc.ReadChildNumber("max_global", max_global, kNotNegative);
    if (max_global == 0)
        max_global = kDefaultMaxGlobal;
    doc.ReadChildNumber("parent_speed_inheritance", parent_speed_inheritance);
    doc.ReadChildNumber("waterplane_offset", waterplane_offset);
    doc.ReadString("PartEmi2", trail_effect);
    doc.ReadString("PartEmi3", death_effect);
    // Has to follow the reading of "behaviour" and "mesh": it looks the mesh up by name and may
    // clear the ENABLED bit, which a later read of the word would bring back.
    LoadMesh();
    UpdateBehaviourFlags();
    // Again with the bits the curves now give, not the file's word.
    ComputeMeshRadius();
}

void ParticleDesc::SaveXml(XmlDocument& doc) {
    if (!doc.IsOpen())
        return;
    doc.BeginChild("particle");
    doc.WriteInt("type", type);
    // The word goes out as held at the call, before the refresh at the end. Derived bits that are
    // out of date in the file do not matter, since LoadXml works them out again from the curves.
    doc.WriteInt("behaviour", static_cast<int>(behaviour));
    doc.WriteInt("area", area);
    VisitParticleCurves(*this, [&doc](const char* pszKey, auto& curve) { curve.SaveXml(doc, pszKey); });
    doc.WriteText("name", name.c_str());
    doc.WriteFloat("priority", priority);
    doc.WriteFloat("max_container_size", max_container_size);
    doc.WriteInt("camera_mask", camera_mask);
    doc.WriteText("mesh", mesh.c_str());
    for (const StringA& sTexture : texture_names)
        doc.WriteText("texture", sTexture.c_str());
    // Written as held: an editor round trip keeps the sequence period.
    doc.WriteFloat("texture_sequence_period", texture_sequence_period);
    if (random_skip > 0.0f)
        doc.WriteFloat("random_skip", random_skip);
    // The default is left out because a missing element loads as the default again. Values whose
    // absence reads as 0, such as the random skip, are likewise written only when they differ from
    // 0.
    if (far_distance > 0.0f && far_distance != kDefaultFarDistance)
        doc.WriteFloat("far_distance", far_distance);
    if (max_global > 0 && max_global != kDefaultMaxGlobal)
        doc.WriteInt("max_global", max_global);
    if (std::fabs(parent_speed_inheritance) >= 0.000001f)
        doc.WriteFloat("parent_speed_inheritance", parent_speed_inheritance);
    if (std::fabs(waterplane_offset) >= 0.000001f)
        doc.WriteFloat("waterplane_offset", waterplane_offset);
    doc.WriteText("PartEmi2", trail_effect.c_str());
    doc.WriteText("PartEmi3", death_effect.c_str());
    doc.LeaveChild();
    UpdateBehaviourFlags();
}

void ParticleDesc::AddTexture(const StringA& sName) {
    if (sName.IsEmpty())
        return;
    // Has to stay alive until FindFile has run, so that the name is looked up in the particle
    // folder.
    ScopedSearchPath scope{StringA(kParticleFolder)};
    texture_names.Add(sName);
    RefPtr<API3DBaseTexture> pTexture;
    if (g_pAPI3D)
        g_pAPI3D->GetTexture(pTexture, CFileSystem::Instance().FindFile(sName, true), TextureLoadParams{});
    // Added even when null, as without a device, so that texture_names and textures keep matching
    // indices and the name is still saved.
    textures.Add(pTexture);
}

void ParticleDesc::LoadMesh() {
    // Cleared before anything can fail, so a missing or unreadable file leaves no geometry of an
    // earlier mesh behind.
    mesh_vertices.SetSize(0);
    mesh_indices.SetSize(0);
    ScopedSearchPath scope{StringA(kParticleFolder)};
    const StringA sPath = CFileSystem::Instance().FindFile(mesh, true);
    if (mesh.IsEmpty() || !CFileSystem::Instance().IsFilePathExist(sPath, false)) {
        // An empty name or a missing file switches the bit off. A file that exists but fails to
        // load leaves the bit as it was.
        behaviour &= ~ENABLED;
        return;
    }
    XMesh file;
    if (!file.LoadFromFile(sPath))
        return;
    if (!file.m_aLevels.IsEmpty() && !file.m_aLevels[0].m_aSubsets.IsEmpty()) {
        // Only the first subset of the first level is used, and only its first vertex stream;
        // elements held in other streams are not looked for.
        const XSubset& subset = file.m_aLevels[0].m_aSubsets[0];
        if (!subset.m_aStreams.IsEmpty() && subset.m_aStreams[0].m_wStride > 0) {
            const XVertexStream& stream = subset.m_aStreams[0];
            const uint32_t dwStride = stream.m_wStride;
            const int nPosition = stream.FindElementOffset(XVertexStream::Position, 0);
            const int nNormal = stream.FindElementOffset(XVertexStream::Normal, 0);
            const int nUv = stream.FindElementOffset(XVertexStream::TexCoord, 0);
            // Whole vertices only: 100 bytes at a stride of 32 give 3, and the last 4 bytes are
            // ignored.
            const uint32_t dwCount = stream.m_aData.GetSize() / dwStride;
            mesh_vertices.SetSize(dwCount, false);
            for (uint32_t i = 0; i < dwCount; ++i) {
                const uint8_t* pVertex = stream.m_aData.GetData() + i * dwStride;
                // A fresh vertex each time, so an element the stream lacks keeps its default and
                // not the previous vertex's value.
                ParticleMeshVertex v;
                ReadParticleVertexFloats(pVertex, nPosition, dwStride, &v.position.x, 3);
                ReadParticleVertexFloats(pVertex, nNormal, dwStride, &v.normal.x, 3);
                ReadParticleVertexFloats(pVertex, nUv, dwStride, &v.uv.x, 2);
                mesh_vertices[i] = v;
            }
        }
        mesh_indices = subset.m_aIndices;
    }
    mesh_half_extent = 0.0f;
    // The largest single coordinate, as the half side of a cube around the mesh's origin: a vertex
    // at (1, -3, 2) gives 3. Unlike mesh_radius it leaves out the size curves.
    for (const ParticleMeshVertex& v : mesh_vertices)
        mesh_half_extent = std::max({mesh_half_extent, std::fabs(v.position.x), std::fabs(v.position.y),
                                     std::fabs(v.position.z)});
    ComputeMeshRadius();
}

void ParticleDesc::UpdateBehaviourFlags() {
    const std::pair<uint32_t, bool> derived[] = {
        {USES_RANDOM_LIFE_TIME, IsCurveInUse(random_life_time)},
        {USES_VELOCITY, IsCurveInUse(velocity)},
        {USES_RANDOM_VELOCITY, IsCurveInUse(random_velocity)},
        {USES_DIRECTION, IsCurveInUse(direction)},
        {USES_RANDOM_DIRECTION, IsCurveInUse(random_direction)},
        {USES_RESISTANCE, IsCurveInUse(resistance)},
        {USES_SIZE, IsCurveInUse(size)},
        {USES_RANDOM_SIZE, IsCurveInUse(random_size)},
        {USES_SPIN, IsCurveInUse(spin)},
        {USES_RANDOM_SPIN, IsCurveInUse(random_spin)},
        {USES_GRAVITY, IsCurveInUse(gravity)},
        {USES_RANDOM_GRAVITY, IsCurveInUse(random_gravity)},
        {USES_FADE_COLOR, fade_color.IsInUse()},
        {USES_COLOR, color.IsInUse()},
        {USES_RANDOM_ASPECT, IsCurveInUse(random_aspect)},
    };
    // Cleared before the bits are set again, so that a curve which has become empty loses its bit.
    // Bits outside DERIVED_BITS pass through unchanged.
    behaviour &= ~static_cast<uint32_t>(DERIVED_BITS);
    for (const auto& [dwBit, bInUse] : derived)
        if (bInUse)
            behaviour |= dwBit;
    // The random offset has no bit in the word and is kept as a separate flag.
    has_random_offset = IsCurveInUse(random_offset);
}

// Takes the farthest vertex from the mesh's origin, a distance that holds however the particle is
// turned, times the largest scale the curves allow. Sizes up to 0.5, random size 0.5 and random
// aspect 0.2 give 0.5 * 1.5 * 1.2 = 0.9, so a vertex 2 away gives 1.8. It relies on the behaviour
// bits, so they must be current.
void ParticleDesc::ComputeMeshRadius() {
    float fScale = 1.0f;
    // The size curve replaces the scale of 1, while the random parts below multiply it. The larger
    // axis is taken for both.
    if (Has(USES_SIZE))
        fScale = std::max(GetCurveMaxAbs(size.x), GetCurveMaxAbs(size.y));
    if (Has(USES_RANDOM_SIZE) && 1.0f + GetCurveMaxAbs(random_size) != 0.0f)
        fScale *= 1.0f + GetCurveMaxAbs(random_size);
    if (Has(USES_RANDOM_ASPECT))
        fScale *= 1.0f + GetCurveMaxAbs(random_aspect);
    float fFarthest = 0.0f;
    for (const ParticleMeshVertex& v : mesh_vertices)
        fFarthest = std::max(fFarthest, Length(v.position));
    mesh_radius = fFarthest * fScale;
}
