// The effect cache, materials, redirects, shader-model names, preloading and
// the reading of effect sources, over a back end that only counts.
#include "EffectLogCapture.h"
#include "NullEffect.h"
#include "TempDir.h"
#include "render/EffectCache.h"
#include "render/EffectNames.h"
#include "config/FrameValues.h"
#include "core/FileSystem.h"
#include "platform/os/Files.h"

#include <cstdlib>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// An effect whose "compilation" copies the source into the compiled file.
class FakeEffect : public testsupport::NullEffect {
public:
    FakeEffect(const StringA& name, const EffectMacroList& macros) : NullEffect(name, &macros) {}

    // A name with no record changes nothing, so the technique in use before the call stays
    // current.
    void SetTechnique(const StringA& name) override
    {
        if (TechniqueRecord* p = GetTechniqueRecord(*this, name))
            m_pCurrentTechnique = p;
    }
    void SetDefaultTechnique() override { m_pCurrentTechnique = m_pDefaultTechnique; }

    // Stands in for the compiler: the source is read with its includes expanded and the result is
    // written as the compiled file. It fails with -1 when the read is refused, as for an include
    // cycle, when the text contains "broken", or when the file can't be written. A missing source
    // isn't refused here, because ReadEffectSource answers true with an empty text for it.
    int32_t Load(const StringA& source, const StringA& compiled) override
    {
        ++s_loads;
        std::string text;
        if (!ReadEffectSource(text, source) || text.find("broken") != std::string::npos)
            return -1;
        const std::string path(compiled.View());
        // The name part of the path may hold backslashes after the folder's forward slashes, as in
        // "out/Water\Sea_10000001.fx", so the cut is at the last separator of either kind and
        // gives "out/Water".
        os::CreateFolders(path.substr(0, path.find_last_of("\\/")));
        return os::WriteFileWhole(path, text.data(), text.size()) ? 0 : -1;
    }
    // Succeeds without opening the file. Whatever a test then finds in the effect, such as its
    // declaration, must have come from somewhere else.
    int32_t LoadCompiled(const StringA&) override
    {
        ++s_loadsCompiled;
        return 0;
    }

    // The counters are static because the back end creates the effects out of the tests' reach,
    // and because counts must go on across several caches in one test. SetUp zeroes them.
    static inline int s_loads = 0;
    static inline int s_loadsCompiled = 0;
};

// Keeps the last request for the tests to look at and loads through the real
// API3DEffect::LoadFromFile. The choice between source and compiled file is therefore the
// production one, and the counters of FakeEffect show which way it went.
class FakeBackEnd : public IEffectBackEnd {
public:
    RefPtr<API3DEffect> CreateEffect(const StringA& name, uint32_t mask, const EffectMacroList& macros,
                                     const EffectFiles& files) override
    {
        // Counted before loading, so that failed attempts show up in the count as well.
        ++calls;
        lastName = std::string(name.View());
        lastMask = mask;
        lastMacros.clear();
        // A macro without a definition is noted by its bare name, such as "USE_MSAA", and one with
        // a definition as "ANISOTROPYVALUE=0".
        for (const EffectMacro& m : macros)
            lastMacros.push_back(std::string(m.Name.View()) + (m.Definition.IsEmpty() ? "" : "=" + std::string(m.Definition.View())));
        lastFiles = files;
        RefPtr<API3DEffect> e(new FakeEffect(name, macros));
        // A null result tells the cache that the build failed; it then answers with its shared
        // effect.
        if (!API3DEffect::LoadFromFile(*e, files))
            return nullptr;
        for (const char* technique : {"Default", "Alt"}) {
            TechniqueRecord& r = e->m_mapTechniques[technique];
            r.m_Desc.Name = technique;
            r.m_pEffect = e.Get();
        }
        // The address is taken after both records are in the map, and the default and current
        // technique start out as the same record.
        e->m_pDefaultTechnique = e->m_pCurrentTechnique = &e->m_mapTechniques["Default"];
        e->m_fRenderPriority = 5.0f;
        return e;
    }
    int32_t GetShaderModel() override { return shaderModel; }

    int calls = 0;
    int32_t shaderModel = 30;
    std::string lastName;
    uint32_t lastMask = 0;
    std::vector<std::string> lastMacros;
    EffectFiles lastFiles;
};

// Gives each test its own folders, back end and cache. The cache is declared last, so it is
// destroyed first, while the lock, the flag and the back end it was given still exist.
class EffectCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EffectLogCapture::Install();
        FakeEffect::s_loads = FakeEffect::s_loadsCompiled = 0;
        m_temp.write("src/default.fx", "// VDADD(0, POSITION3)\n");
        // The two VDADD lines give this effect a declaration of two elements, which a later test
        // counts; the other sources have one.
        m_temp.write("src/lit.fx", "// VDADD(0, POSITION3)\n// VDADD(0, NORMAL3)\n");
        m_temp.write("src/Water/Sea.fx", "// VDADD(0, POSITION3)\n");
        m_cache = MakeCache();
    }

    // Makes a cache over the same folders and back end as the fixture's own. Calling it again
    // within a test acts like a new start of the program: nothing is in memory, but the compiled
    // files of the earlier cache are still on disk.
    std::unique_ptr<EffectCache> MakeCache()
    {
        auto cache = std::make_unique<EffectCache>(m_lock, m_lockEnabled);
        cache->SetBackEnd(&m_backEnd);
        // The paths end in a slash because the effect name is put directly behind them.
        cache->SetTechniquesPath(EffectCache::FK_COMPILED, (m_temp.str() + "/out/").c_str());
        cache->SetTechniquesPath(EffectCache::FK_SOURCE, (m_temp.str() + "/src/").c_str());
        cache->SetTechniquesPath(EffectCache::FK_PRELOAD_LIST, (m_temp.str() + "/list/").c_str());
        // This comes after the back end and the paths, since it already builds effects: the shared
        // one and its point-lit form. Tests that count builds have to allow for these two.
        cache->LoadSharedMaterial();
        return cache;
    }

    testsupport::TempDir m_temp;
    RecursiveSpinLock m_lock;
    std::atomic<int32_t> m_lockEnabled{1};
    FakeBackEnd m_backEnd;
    std::unique_ptr<EffectCache> m_cache;
};

TEST_F(EffectCacheTest, NamesMasksAndMacrosOfARequest)
{
    // The device mask is joined to the mask of each request: 0x1 becomes 0x10000001, which adds
    // USE_MSAA to the macros and appears in the compiled file's name.
    m_cache->SetDeviceMask(0x10000000);
    RefPtr<API3DEffect> e = m_cache->GetEffect("Water/Sea", nullptr, 0x1);
    ASSERT_TRUE(e);
    EXPECT_EQ(m_backEnd.lastName, "Water\\Sea");
    EXPECT_EQ(m_backEnd.lastMask, 0x10000001u);
    EXPECT_EQ(m_backEnd.lastMacros, (std::vector<std::string>{"USE_POINT_LIGHTS", "NV_HARDWARE_MAPS",
                                                               "SHADOW_BLUR_FILTER_WITDH=2", "ANISOTROPYVALUE=0",
                                                               "USE_MSAA"}));
    // Only the compiled file carries the mask in its name. All variants share one source, and the
    // normalised backslash is kept in both paths.
    EXPECT_EQ(std::string(m_backEnd.lastFiles.sCompiled.View()), m_temp.str() + "/out/Water\\Sea_10000001.fx");
    EXPECT_EQ(std::string(m_backEnd.lastFiles.sSource.View()), m_temp.str() + "/src/Water\\Sea.fx");
    const int calls = m_backEnd.calls;
    // Bit 31 is dropped before the lookup, so 0x80000001 finds the variant built for 0x1.
    EXPECT_EQ(m_cache->GetEffect("WATER\\sea", nullptr, 0x80000001), e) << "bit 31 and case make no new variant";
    // Leading slashes go and a run of slashes counts as one, so this is "water\sea" again. The
    // unchanged call count below proves that neither request reached the back end.
    EXPECT_EQ(m_cache->GetEffect("\\\\water//sea", nullptr, 0x1), e);
    EXPECT_EQ(m_backEnd.calls, calls);
}

TEST_F(EffectCacheTest, CompiledVariantsAreLoadedUntilTheSourceIsNewer)
{
    ASSERT_TRUE(m_cache->GetEffect("lit", nullptr, 0x20));
    // The shared material comes with its point-lit form.
    EXPECT_EQ(FakeEffect::s_loads, 3) << "the shared effect, its point-lit form and lit were compiled";
    EXPECT_EQ(FakeEffect::s_loadsCompiled, 0);
    // The second cache finds all three compiled files, so the compile count stays at 3 while three
    // compiled loads are added.
    RefPtr<API3DEffect> again = MakeCache()->GetEffect("lit", nullptr, 0x20);
    ASSERT_TRUE(again);
    EXPECT_EQ(FakeEffect::s_loads, 3);
    EXPECT_EQ(FakeEffect::s_loadsCompiled, 3);
    ASSERT_TRUE(again->m_pDecl);
    EXPECT_EQ(again->m_pDecl->m_nElements, 2u) << "read from the declaration cache";

    const auto compiled = std::filesystem::path(m_temp.str() + "/out/lit_00000020.fx");
    // The time is set relative to the compiled file instead of waiting, so the result doesn't
    // depend on how finely the file system keeps time. Only lit.fx is touched, hence one more
    // compile and not three.
    std::filesystem::last_write_time(m_temp.path() / "src/lit.fx",
                                     std::filesystem::last_write_time(compiled) + std::chrono::seconds(10));
    ASSERT_TRUE(MakeCache()->GetEffect("lit", nullptr, 0x20));
    EXPECT_EQ(FakeEffect::s_loads, 4) << "a newer source is compiled again";
}

TEST_F(EffectCacheTest, CompiledVariantsAreRebuiltWhenAnyIncludedFileIsNewer)
{
    m_temp.write("src/shaded.fx", "// VDADD(0, POSITION3)\n#include \"inc/light.fxh\"\n");
    // The path in an include is relative to the file that holds it, so this one leads to
    // src/inc/deeper/maths.fxh.
    m_temp.write("src/inc/light.fxh", "#include \"deeper/maths.fxh\"\n");
    m_temp.write("src/inc/deeper/maths.fxh", "// maths\n");
    ASSERT_TRUE(m_cache->GetEffect("shaded", nullptr, 0));
    const auto compiled = m_temp.path() / "out/shaded_00000000.fx";
    ASSERT_TRUE(std::filesystem::exists(compiled));

    const char* const touched[] = {"src/shaded.fx", "src/inc/light.fxh", "src/inc/deeper/maths.fxh"};
    for (const char* file : touched) {
        SCOPED_TRACE(file);
        // Every file older than the compiled one: it is used as it is.
        const auto built = std::filesystem::file_time_type::clock::now() + std::chrono::seconds(100);
        // The compiled file is dated 100 seconds ahead, later than every source, which makes it
        // current whatever the earlier rounds did.
        std::filesystem::last_write_time(compiled, built);
        const int loads = FakeEffect::s_loads;
        ASSERT_TRUE(MakeCache()->GetEffect("shaded", nullptr, 0));
        EXPECT_EQ(FakeEffect::s_loads, loads);
        // One file of the chain is now 10 seconds newer than the compiled one. Only this variant
        // may be rebuilt, so exactly one load is added.
        std::filesystem::last_write_time(m_temp.path() / file, built + std::chrono::seconds(10));
        ASSERT_TRUE(MakeCache()->GetEffect("shaded", nullptr, 0));
        EXPECT_EQ(FakeEffect::s_loads, loads + 1) << "the variant is compiled again";
        // The file goes back behind the compiled one, from 110 to 90 seconds ahead. Otherwise it
        // would still be newer in the next round and hide whether the next file is noticed.
        std::filesystem::last_write_time(m_temp.path() / file, built - std::chrono::seconds(10));
    }
}

TEST_F(EffectCacheTest, FailuresAnswerWithTheSharedEffectAndAreRetried)
{
    // FakeEffect::Load refuses a text with this word, so the back end returns null for it.
    m_temp.write("src/bad.fx", "broken");
    const RefPtr<API3DEffect> shared = m_cache->GetSharedEffect();
    ASSERT_TRUE(shared);
    const int calls = m_backEnd.calls;
    EXPECT_EQ(m_cache->GetEffect("bad", nullptr, 0), shared);
    EXPECT_EQ(m_cache->GetEffect("bad", nullptr, 0), shared);
    // Two requests make two calls: a failure is not remembered under the name, so an effect can be
    // had once its source is mended.
    EXPECT_EQ(m_backEnd.calls, calls + 2);
    EXPECT_EQ(m_cache->GetEffect("missing", nullptr, 0), shared);
}

// From the first frame on, an effect built while no mission loads is loading
// work inside a frame; one already built, or built during a load, is not.
TEST_F(EffectCacheTest, EffectsBuiltInsideFramesAreWarnedOf)
{
    const auto warned = [](const char* name) {
        return EffectLogCapture::Contains(Logger::Warning, std::string("Effect \"") + name + "\"") &&
               EffectLogCapture::Contains(Logger::Warning, "built inside a frame");
    };
    // The frame values are shared by the whole process, so the flag is set here instead of being
    // taken as some other test left it.
    CurrentFrame().bMissionLoading = false;
    ASSERT_TRUE(m_cache->GetEffect("lit", nullptr, 0x1));
    EXPECT_FALSE(warned("lit")) << "before the first frame";
    m_cache->NoteFrameBegun();
    CurrentFrame().bMissionLoading = true;
    ASSERT_TRUE(m_cache->GetEffect("lit", nullptr, 0x2));
    EXPECT_FALSE(warned("lit")) << "while a mission loads";
    CurrentFrame().bMissionLoading = false;
    ASSERT_TRUE(m_cache->GetEffect("lit", nullptr, 0x1));
    EXPECT_FALSE(warned("lit")) << "already built";
    // The log is not cleared between the steps, so the one case that must warn has to come last;
    // its message would make the earlier checks fail. Mask 0x4 is used because it has not been
    // built yet.
    ASSERT_TRUE(m_cache->GetEffect("lit", nullptr, 0x4));
    EXPECT_TRUE(warned("lit")) << "a new variant inside a frame";
}

// An explosion's point light asks a material for the lit form of the
// variant in use; it comes with that variant rather than in a later frame.
TEST_F(EffectCacheTest, MaterialsBuildThePointLitFormWithEachVariant)
{
    RefPtr<API3DMaterial> m = m_cache->GetMaterial("lit", nullptr);
    // The point-lit form is the same mask with bit 0 set: the base variant 0 brings 0x1, and 0x20
    // below brings 0x21.
    EXPECT_EQ(m->m_mapVariants.count(0x1), 1u) << "with the base variant";
    const int calls = m_backEnd.calls;
    ASSERT_TRUE(m->GetEffect(0x20));
    EXPECT_EQ(m->m_mapVariants.count(0x21), 1u);
    // One call for 0x20 and one for 0x21. The material has both from now on, so the two requests
    // that follow cost nothing.
    EXPECT_EQ(m_backEnd.calls, calls + 2);
    ASSERT_TRUE(m->GetEffect(0x21));
    ASSERT_TRUE(m->GetEffect(0x1));
    EXPECT_EQ(m_backEnd.calls, calls + 2) << "both were built already";
}

TEST_F(EffectCacheTest, OwnMacrosMakeTheirOwnVariant)
{
    const RefPtr<API3DEffect> plain = m_cache->GetEffect("lit", nullptr, 0x1);
    EffectMacroList macros;
    macros.Add(EffectMacro{"WAVES", "3"});
    // Made directly with its macros, beside the plain variant that the cache already holds for the
    // same name and mask.
    RefPtr<API3DMaterial> material(new API3DMaterial(*m_cache, "lit", &macros));
    const RefPtr<API3DEffect> own = material->GetEffect(0x1);
    ASSERT_TRUE(own);
    EXPECT_NE(own, plain);
    // The caller's macros come before those of the mask.
    EXPECT_EQ(m_backEnd.lastMacros.front(), "WAVES=3");
    // The "_m" part carries a hash of the macros, which keeps the compiled file apart from the
    // plain lit_00000001.fx.
    EXPECT_NE(std::string(m_backEnd.lastFiles.sCompiled.View()).find("lit_00000001_m"), std::string::npos);
    EXPECT_EQ(m_cache->GetEffect("lit", nullptr, 0x1), plain) << "the shared variant is not replaced";
    // The variant is found by the content of its key, so asking the cache with the same macros
    // gives the effect that the material built.
    EXPECT_EQ(m_cache->GetEffect("lit", &macros, 0x1), own);
}

TEST_F(EffectCacheTest, MaterialsKeepOneVariantPerMaskAndTheirTechnique)
{
    RefPtr<API3DMaterial> m = m_cache->GetMaterial("lit", nullptr);
    // Spaces around the name and its case don't count when a material is looked up.
    EXPECT_EQ(m_cache->GetMaterial(" LIT ", nullptr), m);
    EXPECT_FLOAT_EQ(m->m_fRenderPriority, 5.0f);
    ASSERT_TRUE(m->m_pDecl);
    const RefPtr<API3DEffect> v = m->GetEffect(0x1);
    EXPECT_EQ(m->GetEffect(0x80000001), v);
    // The two are the base variant 0 and its point-lit form 0x1; the request with bit 31 set added
    // none.
    EXPECT_EQ(m->m_mapVariants.size(), 2u);

    // No technique has this name, so the default stays as it was.
    m->SetTechnique("X");
    EXPECT_EQ(v->m_pDefaultTechnique->m_Desc.Name.View(), "Default");
    m->SetTechnique("Alt");
    EXPECT_EQ(v->m_pDefaultTechnique->m_Desc.Name.View(), "Alt");
    EXPECT_EQ(v->m_pCurrentTechnique->m_Desc.Name.View(), "Alt");
    // The back end gives each new effect "Default", so the material must apply its chosen
    // technique again to variants built after the choice.
    const RefPtr<API3DEffect> later = m->GetEffect(0x2);
    EXPECT_EQ(later->m_pDefaultTechnique->m_Desc.Name.View(), "Alt");
}

TEST_F(EffectCacheTest, RedirectsReplaceMaterialsByNormalisedName)
{
    // Made before the redirects, so that an entry already in the cache has to be replaced. Holding
    // it also keeps its address from being used again, which the last comparison needs.
    RefPtr<API3DMaterial> old = m_cache->GetMaterial("Water/Sea", nullptr);
    LIST<RedirectEntry> entries;
    // The second value names the material that answers for the first. The first is matched after
    // trimming, with case and slashes levelled.
    entries.AddTail(RedirectEntry{"  WATER\\SEA ", "lit"});
    m_cache->ApplyRedirects(entries);
    EXPECT_EQ(m_cache->GetMaterial("water/sea", nullptr), m_cache->GetMaterial("lit", nullptr));
    EXPECT_NE(m_cache->GetMaterial("water/sea", nullptr), old);
}

TEST_F(EffectCacheTest, RedirectTableOfTheGameData)
{
    std::string root = std::getenv("KORVANE_TEST_DATA");
    // Cuts the path before its last "/tests/": "/work/tests/data" gives "/work", the folder that
    // holds gamedata.
    root = root.substr(0, root.rfind("/tests/"));
    const std::string table = root + "/gamedata/Materials/RedirectTables/Default.xml";
    ASSERT_TRUE(std::filesystem::exists(table));
    // The file system takes its data root from the program folder when first
    // used: make it now, so later tests of this process keep the built data.
    CFileSystem::Instance();
    const StringA saved = ProgramFolder;
    ProgramFolder = (root + "/").c_str();
    LIST<RedirectEntry> entries;
    m_cache->LoadRedirectTable("Default.xml", entries);
    LIST<RedirectEntry> none;
    m_cache->LoadRedirectTable("NoSuchTable.xml", none);
    // Restored before the first assertion on the results, since a failing ASSERT leaves the test
    // at once and would let later tests run with the changed folder.
    ProgramFolder = saved;
    ASSERT_EQ(entries.GetSize(), 1u);
    EXPECT_EQ(entries.begin()->material.View(), "unlit");
    EXPECT_EQ(entries.begin()->technique.View(), "default");
    EXPECT_EQ(none.GetSize(), 0u);
}

TEST_F(EffectCacheTest, ShaderModelNamesFollowTheFallbackChain)
{
    m_temp.write("src/sea1_14.fx", "");
    m_temp.write("src/sky2.fx", "");
    m_temp.write("src/fog_40.fx", "");
    // In a template %t becomes the owner and %s a shader model, so owner 1 and model 14 give
    // sea1_14. Models 30 and 20 have no file of their own and fall back as far as 14; 11, 21 and
    // 40 don't get there. When no file is found the template comes back unchanged, as for owner 3,
    // who has no sky3.
    const struct {
        int32_t model, owner;
        const char* templ;
        const char* expected;
    } cases[] = {
        {30, 1, "sea%t_%s", "sea1_14"}, {20, 1, "sea%t_%s", "sea1_14"}, {11, 1, "sea%t_%s", "sea%t_%s"},
        {40, 1, "sea%t_%s", "sea%t_%s"}, {21, 1, "sea%t_%s", "sea%t_%s"}, {30, 2, "sky%t", "sky2"},
        {30, 3, "sky%t", "sky%t"},       {40, 0, "fog_%s", "fog_40"},     {30, 0, "plain", "plain"},
    };
    for (const auto& c : cases) {
        // The cache is the same for all cases, so it has to ask the back end for the model on each
        // call.
        m_backEnd.shaderModel = c.model;
        EXPECT_EQ(m_cache->ResolveShaderModelFileName(c.owner, c.templ).View(), c.expected)
            << c.templ << " " << c.model;
    }
}

TEST_F(EffectCacheTest, PreloadListsBuildTheirVariants)
{
    m_temp.write("src/sub/abc.fx", "");
    // A list entry is an empty file whose name says it all: the folder and name of the effect,
    // then the mask in eight hex digits.
    m_temp.write("list/sub/abc_00000003.fx", "");
    // The top two bits of the mask are left out when this entry is built: C0000001 gives
    // lit_00000001.fx.
    m_temp.write("list/lit_C0000001.fx", "");
    m_temp.write("list/.hidden/lit_00000002.fx", "");
    m_temp.write("list/particles_00000004.fx", "");
    m_cache->PreloadEffects(false);
    // Only sub/abc and lit are counted; the entries under .hidden and for particles are passed
    // over.
    EXPECT_TRUE(EffectLogCapture::Contains(2, "Preloaded 2 effects."));
    // The backslash in the name may end up as part of a file name or as a folder, depending on the
    // platform, so either form will do.
    EXPECT_TRUE(std::filesystem::exists(m_temp.str() + "/out/sub\\abc_00000003.fx") ||
                std::filesystem::exists(m_temp.str() + "/out/sub/abc_00000003.fx"));
    EXPECT_TRUE(std::filesystem::exists(m_temp.str() + "/out/lit_80000001.fx") == false);
    EXPECT_TRUE(std::filesystem::exists(m_temp.str() + "/out/lit_00000001.fx"));
    // The captured lines belong to the process. Without this the message of the first preload
    // would still be found below.
    EffectLogCapture::Lines().clear();
    MakeCache()->PreloadEffects(true);
    EXPECT_FALSE(EffectLogCapture::Contains(2, "Preloaded"));
}

TEST_F(EffectCacheTest, PreloadWalksItsListByNameWhateverTheFolderOrder)
{
    // The walk stops at the malformed "m.fx": only the names before it, in
    // case-blind order, are built ("Z" comes after "m").
    for (char c = 'a'; c <= 'y'; ++c)
        if (c != 'm')
            m_temp.write(std::string("list/") + c + "effect_00000001.fx", "");
    // Sorted by character code, "Z" would come before "a" and the count would be 13.
    m_temp.write("list/Zeffect_00000001.fx", "");
    m_temp.write("list/m.fx", "");
    m_cache->PreloadEffects(false);
    // The names a to l make 12. None of them has a source here, so the figure counts list entries
    // dealt with, not files compiled.
    EXPECT_TRUE(EffectLogCapture::Contains(2, "Preloaded 12 effects."));
}

TEST_F(EffectCacheTest, PoolIsPreloadedOnlyBelowShaderModel40)
{
    m_temp.write("list/Pool_00000000.fx", "");
    const struct {
        int32_t model;
        const char* log;
    } cases[] = {{30, "Preloaded 1 effects."}, {11, "Preloaded 1 effects."}, {40, "Preloaded 0 effects."}};
    for (const auto& c : cases) {
        m_backEnd.shaderModel = c.model;
        // Two cases expect the same message, so each must start with an empty log to prove its
        // own.
        EffectLogCapture::Lines().clear();
        MakeCache()->PreloadEffects(false);
        EXPECT_TRUE(EffectLogCapture::Contains(2, c.log)) << c.model;
    }
}

// Starts at a value that no progress report can have, so a callback that never ran is noticed.
float s_fProgress = -1.0f;

TEST_F(EffectCacheTest, PreloadReportsProgressAtEveryFifthEffect)
{
    for (int mask = 1; mask <= 6; ++mask)
        m_temp.write("list/lit_0000000" + std::to_string(mask) + ".fx", "");
    m_cache->SetPreloadProgress([](float f) { s_fProgress = f; });
    m_cache->PreloadEffects(false);
    // Only the last report is kept. It is 5/6 from the fifth effect; a further report after the
    // sixth would have left 1.
    EXPECT_FLOAT_EQ(s_fProgress, 5.0f / 6.0f);
}

class EffectSourceReading : public ::testing::Test {
protected:
    testsupport::TempDir m_temp;
};

TEST_F(EffectSourceReading, NestedIncludesAcrossFolders)
{
    m_temp.write("fx/main.fx", "A\n#include \"../inc/one.fxh\"\nZ\n");
    // Only the directive itself is replaced, up to its closing quote, so the text before and after
    // it on the line stays. The path is taken from the inc folder, where this file lies, and not
    // from that of main.fx.
    m_temp.write("inc/one.fxh", "B #include  \"deeper/two.fxh\" C");
    m_temp.write("inc/deeper/two.fxh", "[two]");
    std::string text;
    ASSERT_TRUE(API3DEffect::ReadEffectSource(text, (m_temp.str() + "/fx/main.fx").c_str()));
    EXPECT_EQ(text, "A\nB [two] C\nZ\n");
}

TEST_F(EffectSourceReading, MalformedOrMissingIncludesStayInTheText)
{
    // In each case the read succeeds and the directive comes out exactly as written, so a bad
    // include is left for the compiler to report.
    const struct {
        const char* source;
        const char* expected;
    } cases[] = {
        {"#include \"\" x", "#include \"\" x"},
        {"#include <a.fxh>", "#include <a.fxh>"},
        {"#include \"missing.fxh\" y", "#include \"missing.fxh\" y"},
        {"#include \"unterminated", "#include \"unterminated"},
    };
    for (const auto& c : cases) {
        const std::string path = m_temp.write("case.fx", c.source).string();
        std::string text;
        ASSERT_TRUE(API3DEffect::ReadEffectSource(text, path.c_str()));
        EXPECT_EQ(text, c.expected);
    }
    // The old content shows that the text is replaced even when nothing can be read.
    std::string text = "old";
    EXPECT_TRUE(API3DEffect::ReadEffectSource(text, (m_temp.str() + "/none.fx").c_str()));
    EXPECT_EQ(text, "") << "an unreadable source is empty";
}

TEST_F(EffectSourceReading, IncludeCyclesAreRefused)
{
    EffectLogCapture::Install();
    m_temp.write("self.fx", "#include \"self.fx\"\n");
    m_temp.write("a/x.fx", "#include \"../b/y.fxh\"\n");
    // Leads back to a/x.fx through another folder and in other case, so the cycle is found only if
    // paths are levelled before they are compared.
    m_temp.write("b/y.fxh", "#include \"../a/X.FX\"\n");
    for (const char* file : {"/self.fx", "/a/x.fx"}) {
        std::string text;
        EXPECT_FALSE(API3DEffect::ReadEffectSource(text, (m_temp.str() + file).c_str())) << file;
        EXPECT_TRUE(EffectLogCapture::Contains(4, "include cycle")) << file;
    }
}

} // namespace
