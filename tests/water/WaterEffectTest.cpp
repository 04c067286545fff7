/*
 * Checks how WATER_EFFECT reads itself from XML text, writes itself back and copies itself. The
 * reading tests hand LoadFromString built-up text or a shipped effect and then inspect the
 * emitter, drop and projection lists; the writing tests search or compare what SaveToString
 * returns. The copy test needs no XML and follows one texture's reference count through
 * construction, assignment and destruction. Each test builds its own effects, so none depends on
 * another having run.
 */
#include "core/XmlDocument.h"
#include "edax/FieldName.h"
#include "render/API3DResource.h"
#include "water/WaterEffect.h"

#include "WaterDataFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Has no graphics resource behind it; the copy test needs only the reference count it inherits.
class CountedTexture : public API3DBaseTexture {
public:
    bool IsCreated() const override { return true; }
    uint32_t GetLevelCount() const override { return 1; }
};

// Sibling elements of this name make up the list. std::to_string writes six decimals, so 1 becomes
// "1.000000". The texture name goes in unescaped and must hold no XML markup characters.
std::string Drop(const char* pszTexture, float fAmplitude)
{
    return "<drops><amplitude val=\"" + std::to_string(fAmplitude) + "\"/><texture_name>" + pszTexture +
           "</texture_name></drops>";
}

class WaterEffectTest : public watertest::WaterDataFixture {};

} // namespace

TEST_F(WaterEffectTest, DropsReadInDocumentOrderAndReadingAgainReplacesThem)
{
    const std::string sThree = "<root>" + Drop("a", 1) + Drop("b", 2) + Drop("c", 3) + "</root>";
    WATER_EFFECT effect;
    effect.LoadFromString(sThree.c_str());
    ASSERT_EQ(effect.vecDrops.GetSize(), 3u);
    EXPECT_EQ(effect.vecDrops[0].fAmplitude, 1.0f);
    EXPECT_EQ(effect.vecDrops[1].fAmplitude, 2.0f);
    EXPECT_EQ(effect.vecDrops[2].fAmplitude, 3.0f);
    // No graphics API: the name stays as written.
    EXPECT_STREQ(effect.vecDrops[2].sTextureName.c_str(), "c");

    effect.LoadFromString(("<root>" + Drop("d", 4) + "</root>").c_str());
    // One drop and not four: a load replaces the list and does not append to it.
    ASSERT_EQ(effect.vecDrops.GetSize(), 1u);
    EXPECT_EQ(effect.vecDrops[0].fAmplitude, 4.0f);
}

TEST_F(WaterEffectTest, MissingListsReadEmptyAndAreNotWritten)
{
    WATER_EFFECT effect;
    // An emitter left from before the load shows that an absent list clears the old items instead
    // of leaving them.
    effect.vecEmitters.AddNew()->sEmitterName = "old";
    effect.LoadFromString("<root><name>quiet</name><duration val=\"2\"/></root>");
    EXPECT_TRUE(effect.vecEmitters.IsEmpty());
    EXPECT_TRUE(effect.vecDrops.IsEmpty());
    const std::string xml = effect.SaveToString().c_str();
    EXPECT_EQ(xml.find("emitters"), std::string::npos);
    EXPECT_EQ(xml.find("drops"), std::string::npos);
    EXPECT_EQ(xml.find("projz"), std::string::npos);
    // The closing quote is part of the search, so the value must be written as exactly "2"; "2.0"
    // or "20" would not match.
    EXPECT_NE(xml.find("<duration val=\"2\""), std::string::npos);
}

// A part read from a file without int_duration lasts 0, not its default 1.
TEST_F(WaterEffectTest, DropWithOnlyATextureReadsZeroes)
{
    WATER_EFFECT::DROP fresh;
    EXPECT_EQ(fresh.fIntDuration, 1.0f);
    WATER_EFFECT effect;
    effect.LoadFromString("<root><drops><texture_name>SEA/DROPS/ring.dds</texture_name></drops></root>");
    ASSERT_EQ(effect.vecDrops.GetSize(), 1u);
    const WATER_EFFECT::DROP& drop = effect.vecDrops[0];
    EXPECT_EQ(drop.fIntStartTime, 0.0f);
    EXPECT_EQ(drop.fIntDuration, 0.0f);
    EXPECT_EQ(drop.fAmplitude, 0.0f);
    EXPECT_EQ(drop.fNormalPower, 0.0f);
    // A missing curve has no keys at all, which is not the same as one key of value 0.
    EXPECT_EQ(drop.fmSize.GetCount(), 0);
}

TEST_F(WaterEffectTest, ElementNamesFollowDeclaredNames)
{
    // Empty lists are left out of the written text, so each of the three gets an item here;
    // otherwise the names of their members could not be found.
    WATER_EFFECT effect;
    effect.vcPos = float2(1, 2);
    effect.vcScale = float3(1, 1, 1);
    effect.fCreationTime = 3;
    effect.fRotate = 4;
    effect.sName = "all";
    effect.duration = 5;
    WATER_EFFECT::EMIT* pEmit = effect.vecEmitters.AddNew();
    pEmit->fIntStartTime = 0.5f;
    pEmit->sEmitterName = "spray";
    WATER_EFFECT::DROP* pDrop = effect.vecDrops.AddNew();
    pDrop->fIntStartTime = 0.1f;
    pDrop->fAmplitude = 1;
    pDrop->fNormalPower = 1;
    pDrop->fmSize.AddKey(0, 1);
    pDrop->sTextureName = "ring";
    WATER_EFFECT::PROJ* pProj = effect.vecProjz.AddNew();
    pProj->fIntStartTime = 1;
    pProj->vcmColor.w.AddKey(0, 1);
    pProj->vcmSize.x.AddKey(0, 2);
    pProj->sFlatTechnique = "f";
    pProj->sDynamicTechnique = "d";
    pProj->sSea3Technique = "s";
    pProj->vecTextureNames.Add(StringA("t"));
    const std::string xml = effect.SaveToString().c_str();

    struct Case {
        const char* pszDeclared;
        const char* pszElement; // null: FieldNameToCaption of the declared name
    };
    // Only duration spells out its element name; the other rows take theirs from
    // FieldNameToCaption. fIntDuration is set nowhere above and is written with its default.
    const std::vector<Case> cases = {
        {"vcPos", nullptr},           {"vcScale", nullptr},           {"fCreationTime", nullptr},
        {"fRotate", nullptr},         {"sName", nullptr},             {"duration", "duration"},
        {"vecEmitters", nullptr},     {"fIntStartTime", nullptr},     {"sEmitterName", nullptr},
        {"vecDrops", nullptr},        {"fIntDuration", nullptr},      {"fAmplitude", nullptr},
        {"fNormalPower", nullptr},    {"fmSize", nullptr},            {"sTextureName", nullptr},
        {"vecProjz", nullptr},        {"vcmColor", nullptr},          {"vcmSize", nullptr},
        {"sFlatTechnique", nullptr},  {"sDynamicTechnique", nullptr}, {"sSea3Technique", nullptr},
        {"vecTextureNames", nullptr},
    };
    // An element may open with or without attributes, hence the two searches. The character after
    // the name keeps a longer name with the same beginning from matching.
    for (const Case& c : cases) {
        const std::string element =
            c.pszElement ? c.pszElement : std::string(FieldNameToCaption(c.pszDeclared).c_str());
        EXPECT_TRUE(xml.find("<" + element + ">") != std::string::npos ||
                    xml.find("<" + element + " ") != std::string::npos)
            << c.pszDeclared << " as " << element << " in\n"
            << xml;
    }
}

TEST_F(WaterEffectTest, RoundTripThroughXml)
{
    WATER_EFFECT effect;
    effect.LoadFromString(watertest::ShippedFile("ENVIRONMENTS/SEA/EFFECTS/splash.xml").c_str());
    ASSERT_EQ(effect.vecEmitters.GetSize(), 1u);
    ASSERT_EQ(effect.vecDrops.GetSize(), 1u);
    ASSERT_EQ(effect.vecProjz.GetSize(), 1u);
    EXPECT_STREQ(effect.sName.c_str(), "splash");
    EXPECT_FLOAT_EQ(effect.vecDrops[0].fmSize.Evaluate(0.5f), 3.5f);
    EXPECT_FLOAT_EQ(effect.vecProjz[0].vcmColor.w.Evaluate(0.5f), 0.45f);

    const StringA sFirst = effect.SaveToString();
    WATER_EFFECT back;
    back.LoadFromString(sFirst.c_str());
    // Equal texts alone would not show a field that the reader skips, since it would be missing
    // from both. The checks on single values before and after cover that case.
    EXPECT_STREQ(back.SaveToString().c_str(), sFirst.c_str());
    EXPECT_EQ(back.duration, 3.0f);
    EXPECT_EQ(back.vecProjz[0].fIntDuration, 2.5f);
    EXPECT_STREQ(back.vecProjz[0].sSea3Technique.c_str(), "Sea3/SeaProj");
    EXPECT_STREQ(back.vecEmitters[0].sEmitterName.c_str(), "water_splash");
}

// Copies share textures by reference: each copy holds its own.
TEST_F(WaterEffectTest, CopiesTakeTheirOwnTextureReferences)
{
    RefPtr<API3DBaseTexture> pTexture(new CountedTexture);
    ASSERT_EQ(pTexture->GetRefCount(), 1);
    WATER_EFFECT effect;
    effect.sName = "library";
    effect.vecDrops.AddNew()->m_pTexture = pTexture;
    effect.vecProjz.AddNew()->m_aTextures.Add(pTexture);
    // Three holders: the local pointer, the drop and the projection.
    EXPECT_EQ(pTexture->GetRefCount(), 3);
    // Called for its side effect: the source now has a notify object, so the null in the copy
    // below means that it was not taken over.
    effect.GetNotify();
    effect.m_bRotate = true;
    effect.m_mRotation = float3x3::Identity();
    {
        WATER_EFFECT copy(effect);
        // The copy's drop and projection add one reference each: 3 + 2 = 5.
        EXPECT_EQ(pTexture->GetRefCount(), 5);
        EXPECT_STREQ(copy.sName.c_str(), "library");
        EXPECT_TRUE(copy.m_bRotate);
        EXPECT_EQ(copy.m_mRotation, float3x3::Identity());
        EXPECT_EQ(copy.m_notify.p, nullptr);
        EXPECT_NE(effect.m_notify.p, nullptr);
        WATER_EFFECT::DROP drop;
        drop = effect.vecDrops[0];
        EXPECT_EQ(pTexture->GetRefCount(), 6);
        copy = effect;
        // Assigning over a copy gives up its two old references and takes two new ones, so the
        // count stays at 6.
        EXPECT_EQ(pTexture->GetRefCount(), 6);
    }
    // Leaving the block destroys the single drop and the copy, which gives back 1 + 2 references.
    EXPECT_EQ(pTexture->GetRefCount(), 3);
}

TEST_F(WaterEffectTest, BrokenEffectTextReadsAsEmpty)
{
    WATER_EFFECT effect;
    // The root element is never closed. The drop before the break is complete, yet it is not kept
    // either: a parse error discards the whole text.
    effect.LoadFromString("<root><drops><amplitude val=\"1\"/>");
    EXPECT_TRUE(effect.vecDrops.IsEmpty());
    EXPECT_EQ(effect.duration, 0.0f);
}
