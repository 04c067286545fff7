/*
 * Reads the records that describe a vessel's exhaust, foam, water sounds and foam spots, and fills
 * in what the data leaves at zero. Transfer passes the fields under their names, and where a
 * record has a LoadXml, that runs the base load first and then derives values from the fields just
 * read. Run-time pointers and states take no part in Transfer. The foam sound is the one record
 * that owns a heap object, so it also defines how it is copied and moved.
 */
#include "naval/NavalEffectRecords.h"

#include "edax/FieldName.h"
#include "edax/MemberKey.h"
#include "edax/RecordField.h"
#include "naval/NavalServices.h"
#include "platform/os/Random.h"
#include "soundscene/C3DSound.h"

// The machine section passes as a name only; m_pMachineSection stays null until it is resolved
// from that name.
void NavalExhaustEmitter::Transfer(EdaxArchive& ar)
{
    RecordField(ar, particle_emitter, "particle_emitter");
    RecordField(ar, locator, "locator");
    RecordField(ar, hull_part, "hull_part");
    RecordField(ar, machine_section, "machine_section");
    RecordField(ar, density, "density");
    RecordField(ar, neutral_emitter, "neutral_emitter");
    RecordField(ar, neutral_density, "neutral_density");
}

bool NavalExhaustEmitter::QualityFactors(uint32_t dwImageQuality, float (&afOut)[3]) noexcept
{
    static constexpr float kFactors[3][3] = {{0.75f, 1.25f, 0.5f}, {0.875f, 1.125f, 0.75f}, {1.0f, 1.0f, 1.0f}};
    // A quality above 2 has no row in the table. The output is then left untouched, so a caller
    // that ignores the result keeps the factors it had. Quality 1 gives 0.875, 1.125 and 0.75.
    if (dwImageQuality > 2)
        return false;
    for (int i = 0; i < 3; ++i)
        afOut[i] = kFactors[dwImageQuality][i];
    return true;
}

void NavalExhaustEmitter::LoadXml(XmlDocument& doc)
{
    EdaxStruct::LoadXml(doc);
    // This has to follow the base load, since it copies the density just read. A density of 5 with
    // no neutral density gives 5 for both.
    if (neutral_density == 0.0f)
        neutral_density = density;
    m_fFarFactor = 0.3f;
    m_fFadeRange = 1800.0f;
    QualityFactors(NavalQuality::Image(), m_afQuality);
    // Each record draws its own delay factor, so several exhausts of one vessel need not share the
    // same one. A draw of 16384 gives about 0.5.
    m_fDelay = static_cast<float>(os::Random::Next()) / 32767.0f;
}

// The search state is left out, so a new record keeps -1 for its animation, node and last position
// until they are bound.
void NavalFoamLocator::Transfer(EdaxArchive& ar)
{
    RecordField(ar, name, "name");
    RecordField(ar, mesh_locator, "mesh_locator");
    RecordField(ar, hull_part, "hull_part");
    RecordField(ar, ani, "ani");
    RecordField(ar, precision, "precision");
    RecordField(ar, direction_flag, "direction_flag");
}

void NavalFoamEmitter::Transfer(EdaxArchive& ar)
{
    RecordField(ar, particle_emitter, "particle_emitter");
    RecordField(ar, foam_locator, "foam_locator");
    RecordField(ar, hull_part, "hull_part");
    RecordField(ar, speed_k, "speed_k");
    RecordField(ar, speed_exp, "speed_exp");
    RecordField(ar, speed_exp_k, "speed_exp_k");
    RecordField(ar, stress_k, "stress_k");
    RecordField(ar, stress_exp, "stress_exp");
    RecordField(ar, stress_exp_k, "stress_exp_k");
    RecordField(ar, max_queue_size, "max_queue_size");
    RecordField(ar, velocity_threshold, "velocity_threshold");
    RecordField(ar, stress_threshold, "stress_threshold");
    RecordField(ar, start_fade_dist, "start_fade_dist");
    RecordField(ar, end_fade_dist, "end_fade_dist");
    RecordField(ar, observe_radius, "observe_radius");
}

void NavalFoamEmitter::LoadXml(XmlDocument& doc)
{
    EdaxStruct::LoadXml(doc);
    // Zero counts as not given, even when the data states it, and each value is tested alone: a
    // record with only an end distance of 900 fades from 400 to 900 and gets a radius of 1.
    if (start_fade_dist == 0.0f)
        start_fade_dist = kDefaultStartFade;
    if (end_fade_dist == 0.0f)
        end_fade_dist = kDefaultEndFade;
    if (observe_radius == 0.0f)
        observe_radius = kDefaultObserveRadius;
}

// The emitter and locator lists and the speed ratio are run-time state and do not pass through
// here; the locators pass as a list of names.
void NavalScaledFoamEmitter::Transfer(EdaxArchive& ar)
{
    MemberField(ar, m_sParticleEmitter, "m_sParticleEmitter");
    MemberField(ar, m_vecFoamLocator, "m_vecFoamLocator");
    MemberField(ar, m_dwHullPart, "m_dwHullPart");
    MemberField(ar, m_dwStressFlag, "m_dwStressFlag");
    MemberField(ar, m_fBottomThreshold, "m_fBottomThreshold");
    MemberField(ar, m_fUpperThreshold, "m_fUpperThreshold");
    MemberField(ar, m_fBottomVelocityCoefficient, "m_fBottomVelocityCoefficient");
    MemberField(ar, m_fUpperVelocityCoefficient, "m_fUpperVelocityCoefficient");
    MemberField(ar, m_fBottomResistanceCoefficient, "m_fBottomResistanceCoefficient");
    MemberField(ar, m_fUpperResistanceCoefficient, "m_fUpperResistanceCoefficient");
    MemberField(ar, m_fBottomSizeCoefficient, "m_fBottomSizeCoefficient");
    MemberField(ar, m_fUpperSizeCoefficient, "m_fUpperSizeCoefficient");
    MemberField(ar, m_fBottomLifeTimeCoefficient, "m_fBottomLifeTimeCoefficient");
    MemberField(ar, m_fUpperLifeTimeCoefficient, "m_fUpperLifeTimeCoefficient");
    MemberField(ar, m_fBottomNumberCoefficient, "m_fBottomNumberCoefficient");
    MemberField(ar, m_fUpperNumberCoefficient, "m_fUpperNumberCoefficient");
    MemberField(ar, m_fBeginFadeDist, "m_fBeginFadeDist");
    MemberField(ar, m_fEndFadeDist, "m_fEndFadeDist");
    MemberField(ar, m_fObserveRadius, "m_fObserveRadius");
    RecordField(ar, affectedby_engine, "affectedby_engine");
}

// The sound exists from construction on, because Transfer, LoadXml and Sound() use it without a
// null test.
CFoamSound::CFoamSound() : m_pSound(std::make_unique<C3DSound>()) {}

CFoamSound::CFoamSound(const CFoamSound& other)
    : EdaxStruct(other), locator(other.locator), m_pSound(std::make_unique<C3DSound>()),
      m_lFileVolume(other.m_lFileVolume)
{
    // Assign fills the copy's own new sound, so changing the volume of one record's sound leaves
    // the other's pointer and object alone.
    m_pSound->Assign(*other.m_pSound);
}

// Defaulted here and not in the header, where C3DSound is only declared and the unique_ptr could
// not delete it. A moved-from record holds no sound: it may be destroyed or move-assigned, but not
// read, loaded or copied.
CFoamSound::CFoamSound(CFoamSound&&) noexcept = default;
CFoamSound& CFoamSound::operator=(CFoamSound&&) noexcept = default;
CFoamSound::~CFoamSound() = default;

CFoamSound& CFoamSound::operator=(const CFoamSound& other)
{
    if (this != &other) {
        locator = other.locator;
        // Copies into the sound already held, so a pointer or reference to this record's sound
        // stays valid.
        m_pSound->Assign(*other.m_pSound);
        m_lFileVolume = other.m_lFileVolume;
    }
    return *this;
}

void CFoamSound::LoadXml(XmlDocument& doc)
{
    EdaxStruct::LoadXml(doc);
    // The name is known only once the base load has read the sound's fields.
    m_pSound->SetSampleName(m_pSound->GetName());
    // Kept apart from the sound's own volume, so that later scaling can start from the file's
    // value and does not build on an earlier result.
    m_lFileVolume = m_pSound->GetVolume();
}

void CFoamSound::Transfer(EdaxArchive& ar)
{
    // The sound's fields go straight into this record's archive, beside the locator and not in a
    // nested record.
    m_pSound->Transfer(ar);
    RecordField(ar, locator, "locator");
}

// This record has no LoadXml of its own, so zeros stay zeros and get no defaults.
void NavalFoamSpotDescription::Transfer(EdaxArchive& ar)
{
    RecordField(ar, water_effect, "water_effect");
    RecordField(ar, position_offset, "position_offset");
    RecordField(ar, direction_offset, "direction_offset");
    RecordField(ar, scale_multiplier, "scale_multiplier");
    RecordField(ar, critical_depth, "critical_depth");
    RecordField(ar, critical_progress, "critical_progress");
}
