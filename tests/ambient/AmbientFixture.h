/*
 * Gives each ambient test seeded random numbers, unbound frame values and builders for description
 * text. Item wraps fields and a class id in a list element, the other builders supply its fields,
 * and Load puts the result under one root and reads it into the shared CLots registry. Desc ties a
 * unit, a swarm and a facing together by name, so its names must match those given to the other
 * builders. StepFrame then sets the shared frame times that updates run on.
 */
#pragma once
// The swarm registry read from description text, released after each test.
#include "ambient/CLots.h"
#include "ambient/CSwarm.h"
#include "ambient/CSwarmUnit.h"
#include "ambient/CUnitFacing.h"
#include "config/FrameValues.h"
#include "core/XmlDocument.h"
#include "platform/os/Random.h"
#include "world/CAbstractInteractiveObject.h"
#include "world/HitSources.h"

#include <gtest/gtest.h>

#include <string>

namespace ambienttest {

// A shell of a given mass and speed that remembers its impact effects.
class TestShell : public CAbstractInteractiveObject, public IShellHit {
public:
    CAbstract3DObject* GetOwner() const override { return nullptr; }
    float GetMass() const override { return fMass; }
    float3 GetVelocity() const override { return vcVelocity; }
    void SetArmorFactor(float) override {}
    float GetArmorFactor() const override { return 1.0f; }
    float GetCalibre() const override { return 0.02f; }
    float GetMarkScale() const override { return 1.0f; }
    StringA GetMarkKind() const override { return {}; }
    void PlayImpactEffects(const float3&, const StringA& sMaterial, const float3&) override
    {
        // Keeps the last material only; a second impact overwrites the first.
        sPlayedMaterial = sMaterial;
    }
    float fMass = 1.0f;
    float3 vcVelocity{0.0f, 0.0f, 100.0f};
    StringA sPlayedMaterial;
};

class AmbientFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With a fixed seed the random patrol points repeat from run to run.
        os::Random::Seed(7);
        CurrentFrame().Unbind();
    }
    void TearDown() override
    {
        // A test may have released the registry itself, so it is looked up first and null is
        // accepted.
        if (CLots* pLots = CLots::FindLots())
            pLots->Release();
        CurrentFrame().Unbind();
    }
    // The registry after reading a description whose root holds the text.
    static CLots& Load(const std::string& sBody)
    {
        const std::string sText = "<?xml version=\"1.0\"?><root>" + sBody + "</root>";
        XmlDocument doc;
        // EXPECT rather than ASSERT, because ASSERT macros need a function that returns void.
        EXPECT_TRUE(doc.ParseText(sText.c_str()));
        doc.SetTransferMode(EDAX_MODE_FILES);
        CLots& lots = CLots::GetLots();
        lots.LoadXml(doc);
        return lots;
    }
    static std::string Item(const char* pszList, const char* pszClass, const std::string& sFields)
    {
        return std::string("<") + pszList + "><clsid>" + pszClass + "</clsid>" + sFields + "</" + pszList + ">";
    }
    static std::string Swarm(const char* pszClass, const char* pszName, const std::string& sMore = "")
    {
        return Item("m_vecSwarmStorage", pszClass, std::string("<m_sName>") + pszName + "</m_sName>" + sMore);
    }
    static std::string Unit(const char* pszClass, const char* pszName, const std::string& sMore = "")
    {
        return Item("m_vecUnitStorage", pszClass, std::string("<m_sName>") + pszName + "</m_sName>" + sMore);
    }
    // A facing without a mesh: it adopts units but draws nothing.
    static std::string Facing(const char* pszClass, const char* pszName)
    {
        return Item("m_vecUnitFacing", pszClass, std::string("<m_sName>") + pszName + "</m_sName>");
    }
    static std::string Desc(const char* pszUnit, const char* pszSwarm, const char* pszFacing, const char* pszCount)
    {
        std::string s = std::string("<m_sUnitName>") + pszUnit + "</m_sUnitName><m_sSwarmName>" + pszSwarm +
                        "</m_sSwarmName><m_sUnitFacingName>" + pszFacing + "</m_sUnitFacingName>";
        // A null count leaves the field out of the text altogether, which is different from
        // writing a count of 0.
        if (pszCount)
            s += std::string("<m_dwUnitCount val=\"") + pszCount + "\"/>";
        return Item("m_vecDescStorage", "SSwarmDesc", s);
    }
    static void StepFrame(float fGameTime, float fStep)
    {
        FrameValues& v = CurrentFrame();
        // Derived so that the two times always differ by the step: time 10.05 with step 0.05 gives
        // a previous time of 10.0.
        v.fPrevGameTime = fGameTime - fStep;
        v.fGameTime = fGameTime;
        v.fStep = fStep;
    }
};

} // namespace ambienttest
