#pragma once
// The swarm registry read from description text, released after each test.
#include "ambient/CLots.h"
#include "ambient/CSwarm.h"
#include "ambient/CSwarmUnit.h"
#include "ambient/CUnitFacing.h"
#include "config/FrameValues.h"
#include "core/XmlDocument.h"
#include "platform/os/Random.h"

#include <gtest/gtest.h>

#include <string>

namespace ambienttest {

class AmbientFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        os::Random::Seed(7);
        CurrentFrame().Unbind();
    }
    void TearDown() override
    {
        if (CLots* pLots = CLots::FindLots())
            pLots->Release();
        CurrentFrame().Unbind();
    }
    // The registry after reading a description whose root holds the text.
    static CLots& Load(const std::string& sBody)
    {
        const std::string sText = "<?xml version=\"1.0\"?><root>" + sBody + "</root>";
        XmlDocument doc;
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
        if (pszCount)
            s += std::string("<m_dwUnitCount val=\"") + pszCount + "\"/>";
        return Item("m_vecDescStorage", "SSwarmDesc", s);
    }
    static void StepFrame(float fGameTime, float fStep)
    {
        FrameValues& v = CurrentFrame();
        v.fPrevGameTime = fGameTime - fStep;
        v.fGameTime = fGameTime;
        v.fStep = fStep;
    }
};

} // namespace ambienttest
