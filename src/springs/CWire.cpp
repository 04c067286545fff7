/*
 * Reuses the antenna's particle chain with its last particle pinned, and gives the whole chain one
 * shared force per sub-step.
 */
#include "springs/CWire.h"

#include <cmath>

const char CWire::TYPEID[] = "CWire::TYPEID";

CWire::CWire() { m_pTypeId = TYPEID; }

void CWire::LoadXml(XmlDocument& doc)
{
    CAntenna::LoadXml(doc);
    if (m_particles.size() < 2)
        return;
    LayParticles(2);
    m_particles.back().nMovable = 0;
    RebuildTube();
}

StringA CWire::GetEditorCaption() const { return GetName() + " [Wire]"; }

bool CWire::ApplyForces()
{
    float3 g = -m_vcNegVelocity * wind_coefficient - m_vcAcceleration * acceleration_coefficient -
               m_vcLocalUp * particle_mass;
    // Signed root per axis: -9 becomes -3 and 0.25 becomes 0.5, compressing strong forces and
    // lifting weak ones.
    auto root = [](float c) { return (c < 0.0f ? -1.0f : 1.0f) * std::sqrt(std::fabs(c)); };
    g = float3{root(g.x), root(g.y), root(g.z)};
    for (SpringParticle& particle : m_particles)
        particle.vcForce = g;
    return true;
}
