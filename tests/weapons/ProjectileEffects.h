#pragma once
// The shipped particle effects, loaded for the projectile tests, with the
// names every effect was asked for by, in order.
#include "view/ParticleSystem.h"

#include <algorithm>
#include <string>
#include <vector>

namespace weaponstest {

class RecordedParticles : public ParticleSystem {
public:
    RecordedParticles()
    {
        Load();
        ParticleServices::Set(this);
    }
    ~RecordedParticles() override
    {
        ParticleServices::Set(nullptr);
        ReleaseAll();
    }
    const ParticleEffectDesc* FindEffect(const StringA& sName) override
    {
        asked.emplace_back(sName.c_str());
        return ParticleSystem::FindEffect(sName);
    }
    int Count(const std::string& sName) const { return int(std::count(asked.begin(), asked.end(), sName)); }

    std::vector<std::string> asked;
};

} // namespace weaponstest
