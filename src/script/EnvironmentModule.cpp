/*
 * Backs the script module that loads a scene's environment and creates islands, icebergs and shore
 * bases. Set reads a description file either into the environment the current root already has or
 * into a new one it attaches. Create looks up its kind in two tables indexed by
 * EnvironmentObjectKind: fixed texts and folders in kKinds, and the functions that build and wrap
 * the object in g_creators. That second table and the tracker are shared state filled from outside
 * through the setters, so a kind yields None until its creator has been set. Registration binds
 * these functions under their script names.
 */
#include "script/EnvironmentModule.h"

#include "config/Dictionary.h"
#include "core/FileSystem.h"
#include "core/Logger.h"
#include "core/XmlDocument.h"
#include "edax/RecordRoot.h"
#include "environment/CIceberg.h"
#include "environment/CIslandObject.h"
#include "environment/CEnvironmentSound.h"
#include "environment/EnvironmentObject.h"
#include "environment/EnvironmentServices.h"
#include "environment/LandObject.h"
#include "script/PythonWrapperMap.h"
#include "script/ScriptArguments.h"
#include "water/WaterObject.h"
#include "world/CCompositeInteractiveObject.h"
#include "world/CRootObject.h"
#include "world/WorldServices.h"

#include <boost/python.hpp>

#include <array>
#include <string_view>

namespace bp = boost::python;

namespace environmentmodule {

// The source name given with the log lines written here.
constexpr const char* kLogSource = "Python/EnvironmentWrap";
// Set puts this in front of the script's name, and Create makes it the search path while an object
// loads.
constexpr const char* kFolder = "/ENVIRONMENTS/";

// Indexed by EnvironmentObjectKind, so its size must grow with that enum. Both pointers of an
// entry start as null, which Create takes to mean that the kind cannot be built yet.
std::array<EnvironmentObjectCreator, 3> g_creators;
ScriptObjectTracker g_pfnTracker = nullptr;

// What differs between the three create functions.
struct KindInfo {
    // The script-side name, used as the prefix of log lines.
    const char* pszFunction;
    const char* pszLoadingLine;  // null: the stage is emptied instead
    // Joined directly with the script's name, so it has to end in a slash.
    const char* pszFolder;
    // Used as the log's format string with the object's name as the one argument, so it must hold
    // exactly one "%s".
    const char* pszCreated;
    const char* pszKindName;
};

// The rows must stay in the order of EnvironmentObjectKind (Island 0, Iceberg 1, Base 2), because
// Create indexes them by the enum's value.
constexpr KindInfo kKinds[] = {
    {"createIsland", "Loading island object: %s...", "/ENVIRONMENTS/ISLANDS/", "Create island in script - '%s'",
     "island"},
    {"createIceberg", "Loading iceberg object: %s...", "/ENVIRONMENTS/ICEBERGS/", "Create iceberg in script - '%s'",
     "iceberg"},
    {"createBase", nullptr, "/ENVIRONMENTS/", "Create base in script - '%s'", "base"},
};

// The current environment, or null with a logged line naming the function.
CEnvironmentObject* CurrentEnvironmentFor(const char* pszFunction)
{
    CEnvironmentObject* pEnvironment = CEnvironmentObject::GetCurrent();
    if (!pEnvironment)
        Logger::Instance().Log(Logger::Error, kLogSource, __LINE__, "%s: the scene has no environment", pszFunction);
    return pEnvironment;
}

// The object's folder as the loading line shows it: backslashes as slashes,
// cut before the last slash.
StringA ObjectFolder(const StringA& sName)
{
    // For example, "Rocks\Big\a.xml" becomes "Rocks/Big/a.xml" and then "Rocks/Big"; a name
    // without a slash comes back whole.
    StringA sPath = sName;
    sPath.ReplaceChar('\\', '/');
    const size_t nSlash = sPath.View().rfind('/');
    return nSlash == std::string_view::npos ? sPath : sPath.Left(uint32_t(nSlash));
}

// The translated line with the folder in place of its one "%s"; a
// translation that is not exactly one "%s" and no other conversion is
// shown as its key.
StringA LoadingLine(const char* pszKey, const StringA& sFolder)
{
    const StringA sKey(pszKey);
    const StringA& sLine = Gui::Dictionary::Instance().Translate(sKey);
    const std::string_view text = sLine.View();
    // The text is checked and joined by hand rather than used as a format string, so an odd
    // translation cannot make a formatter read arguments that were not passed. "100% of %s" has
    // two percent signs and falls back to the key.
    const size_t nPercent = text.find('%');
    const bool bOneString = nPercent != std::string_view::npos && nPercent + 1 < text.size() &&
                            text[nPercent + 1] == 's' && text.find('%', nPercent + 1) == std::string_view::npos;
    if (!bOneString)
        return sKey;
    // Skips the two characters of "%s". In "Loading island object: %s..." the percent sign is at
    // index 23, so the tail starts at 25 and is "...".
    const std::string_view tail = text.substr(nPercent + 2);
    return StringA(text.data(), uint32_t(nPercent)) + sFolder + StringA(tail.data(), uint32_t(tail.size()));
}

// An empty text is how Create clears the stage again.
void ShowStage(const StringA& sText)
{
    EnvironmentServices::Get().ShowLoadingStage(sText);
}

struct EnvironmentFunctions {
    // The current environment's land; None without an environment.
    static bp::object GetLand()
    {
        // Asks for the current environment directly, as hasLand does, so that a scene without one
        // is an ordinary answer here and logs no error.
        CEnvironmentObject* pEnvironment = CEnvironmentObject::GetCurrent();
        return pEnvironment ? PythonWrapperMap::Instance().Get(pEnvironment->GetLand()) : bp::object();
    }
    // Whether the current environment's land has its ground built.
    static bool HasLand()
    {
        const CEnvironmentObject* pEnvironment = CEnvironmentObject::GetCurrent();
        return pEnvironment && pEnvironment->GetLand()->GetLandMesh() != nullptr;
    }

    // Loads the named environment into the current root; an empty name does nothing.
    static void Set(const StringA& sName);
    // Whether the file could be read.
    static bool LoadInto(CEnvironmentObject& environment, const StringA& sPath, bool bReload);
    // Takes the line number from the caller, so the log points at the branch of Set that did the
    // loading.
    static void LogLoaded(bool bRead, const StringA& sPath, int nLine);

    static void PlayWaterEffect(const StringA& sName, const float2& vcPos, const float2* pScale, float fStart,
                                float fDuration)
    {
        // The arguments are checked before the environment is looked up, so a bad number is caught
        // even in a scene that has none. The two position values are widened to a float3 just for
        // this check.
        RequireFiniteArgument(float3(vcPos.x, 0.0f, vcPos.y), "position");
        if (pScale)
            RequireFiniteArgument(float3(pScale->x, pScale->y, 0.0f), "scale");
        RequireFiniteArgument(fStart, "start");
        RequireFiniteArgument(fDuration, "duration");
        CEnvironmentObject* pEnvironment = CurrentEnvironmentFor("playWaterEffect");
        if (!pEnvironment)
            return;
        // A script gives two scale values and the first serves both the x and z axes: (2, 3)
        // becomes (2, 3, 2). Without a scale the sea is handed null, and the zero vector built
        // here goes unused.
        const float3 scale = pScale ? float3(pScale->x, pScale->y, pScale->x) : float3();
        pEnvironment->GetSea()->PlayWaterEffect(sName, vcPos, pScale ? &scale : nullptr, fStart, fDuration, false,
                                                float3x3::Identity());
    }
    static void PlayWaterEffect2(const StringA& sName, const float2& vcPos)
    {
        // The shorter forms pass -1 for a start or duration the script left out, and null for a
        // missing scale.
        PlayWaterEffect(sName, vcPos, nullptr, -1.0f, -1.0f);
    }
    static void PlayWaterEffect3(const StringA& sName, const float2& vcPos, const float2& vcScale)
    {
        PlayWaterEffect(sName, vcPos, &vcScale, -1.0f, -1.0f);
    }
    static void PlayWaterEffect4(const StringA& sName, const float2& vcPos, const float2& vcScale, float fStart)
    {
        PlayWaterEffect(sName, vcPos, &vcScale, fStart, -1.0f);
    }
    static void PlayWaterEffect5(const StringA& sName, const float2& vcPos, const float2& vcScale, float fStart,
                                 float fDuration)
    {
        PlayWaterEffect(sName, vcPos, &vcScale, fStart, fDuration);
    }

    // Without an environment there is no ambient sound to switch.
    static void EnableSeaSound(bool bOn)
    {
        if (CEnvironmentObject* pEnvironment = CurrentEnvironmentFor("enableSeaSound"))
            pEnvironment->GetSound()->SetSea(bOn);
    }
    static void EnableWindSound(bool bOn)
    {
        if (CEnvironmentObject* pEnvironment = CurrentEnvironmentFor("enableWindSound"))
            pEnvironment->GetSound()->SetWind(bOn);
    }

    static float MaxLookingDistance()
    {
        const CEnvironmentObject* pEnvironment = CurrentEnvironmentFor("getMaxLookingDistance");
        // The distance is the x part of the environment's fog size; without an environment the
        // answer is 0 and an error is logged.
        return pEnvironment ? pEnvironment->m_vcFogSize.x : 0.0f;
    }

    // Shared by the three script functions below, which differ just in the kind they pass.
    static bp::object Create(EnvironmentObjectKind kind, const StringA& sName);
    static bp::object CreateIsland(const StringA& sName) { return Create(EnvironmentObjectKind::Island, sName); }
    static bp::object CreateIceberg(const StringA& sName) { return Create(EnvironmentObjectKind::Iceberg, sName); }
    static bp::object CreateBase(const StringA& sName) { return Create(EnvironmentObjectKind::Base, sName); }
};

bool EnvironmentFunctions::LoadInto(CEnvironmentObject& environment, const StringA& sPath, bool bReload)
{
    // Reload is for an environment that was in place before: it is initialized again after
    // reading. The result is true when the document opened and has a record root, so a file that
    // opens with some other content is also logged as failed.
    XmlDocument doc(sPath, false);
    // A file that cannot be read still loads: the environment is built from
    // its defaults.
    environment.LoadXml(doc);
    if (bReload)
        environment.Initialize();
    return doc.IsOpen() && HasRecordRoot(doc);
}

void EnvironmentFunctions::LogLoaded(bool bRead, const StringA& sPath, int nLine)
{
    if (bRead)
        Logger::Instance().Log(Logger::Notice, kLogSource, nLine, "Environment : loading complete");
    else
        Logger::Instance().Log(Logger::Error, kLogSource, nLine, "Environment : loading of '%s' failed",
                               sPath.c_str());
}

// An environment already in the root is reloaded in place, so pointers to it stay valid. Otherwise
// a new one is made, and it is also made when the root holds an object of another type, since the
// dynamic_cast then gives null.
void EnvironmentFunctions::Set(const StringA& sName)
{
    if (sName.IsEmpty())
        return;
    Logger::Instance().Log(Logger::Notice, kLogSource, __LINE__, "Environment : loading started...");
    CRootObject* pRoot = CurrentRootFor("set");
    if (!pRoot)
        return;
    const StringA sPath = StringA(kFolder) + sName;
    if (auto* pEnvironment = dynamic_cast<CEnvironmentObject*>(pRoot->GetEnvironment())) {
        // The environment's own root becomes the current one before loading, so code that asks for
        // the current root while the file is read gets the right scene.
        if (CRootObject* pOwn = pEnvironment->GetRootObject())
            WorldServices::Get().MakeCurrent(*pOwn);
        LogLoaded(LoadInto(*pEnvironment, sPath, true), sPath, __LINE__);
        return;
    }
    auto* pEnvironment = new CEnvironmentObject();
    // Keep this order: the environment is linked with its root and the root is made current before
    // the file is read, and the environment joins the root's children once its data is loaded.
    pRoot->SetEnvironment(pEnvironment);
    pEnvironment->SetRootObject(pRoot);
    WorldServices::Get().MakeCurrent(*pRoot);
    const bool bRead = LoadInto(*pEnvironment, sPath, false);
    pRoot->AttachChild(pEnvironment);
    LogLoaded(bRead, sPath, __LINE__);
}

bp::object EnvironmentFunctions::Create(EnvironmentObjectKind kind, const StringA& sName)
{
    if (sName.IsEmpty())
        return bp::object();
    const KindInfo& info = kKinds[size_t(kind)];
    // Islands and icebergs show their folder as the loading stage; a base has no loading line, so
    // the stage is emptied.
    ShowStage(info.pszLoadingLine ? LoadingLine(info.pszLoadingLine, ObjectFolder(sName)) : StringA());
    const EnvironmentObjectCreator& creator = g_creators[size_t(kind)];
    // Both functions are needed: an object built without a way to wrap it could not be handed to
    // the script.
    if (!creator.pfnCreate || !creator.pfnWrap) {
        Logger::Instance().Log(Logger::Error, kLogSource, __LINE__, "%s: no %s can be built yet ('%s')",
                               info.pszFunction, info.pszKindName, sName.c_str());
        return bp::object();
    }
    // Stays in force until the function returns, so paths looked up while the object is being
    // built also start from this folder.
    ScopedSearchPath folder(kFolder);
    XmlDocument doc(StringA(info.pszFolder) + sName, false);
    if (!doc.IsOpen())
        return bp::object();
    CAbstract3DObject* pObject = creator.pfnCreate(doc);
    if (!pObject)
        return bp::object();
    // Failing to track is logged but does not stop the creation; the script still gets its object.
    if (!TrackScriptObject(pObject))
        Logger::Instance().Log(Logger::Error, kLogSource, __LINE__, "%s: no mission keeps '%s'", info.pszFunction,
                               sName.c_str());
    ShowStage(StringA());
    Logger::Instance().Log(Logger::Notice, kLogSource, __LINE__, info.pszCreated, sName.c_str());
    return creator.pfnWrap(pObject);
}

// The island scripts see.
struct IslandFunctions {
    // Answers null without a current root, which createIsland passes on as None. The island reads
    // its document before it joins the scene.
    static CAbstract3DObject* Create(XmlDocument& doc)
    {
        CRootObject* pRoot = CurrentRootFor("createIsland");
        if (!pRoot)
            return nullptr;
        auto* pIsland = new CIslandObject();
        pIsland->LoadXml(doc);
        pRoot->AttachChild(pIsland);
        return pIsland;
    }
    static bp::object Wrap(CAbstract3DObject* pObject)
    {
        // The cast is unchecked, so this must be given objects from the Create beside it; the
        // creator struct keeps the two together.
        return PythonWrapperMap::Instance().Get(static_cast<CIslandObject*>(pObject));
    }
    static bp::object GetBase(CIslandObject& island)
    {
        return PythonWrapperMap::Instance().Get(static_cast<CAbstractInteractiveObject*>(island.GetBase()));
    }
    static float GetMaxHeight(CIslandObject& island) { return island.GetMaxHeight(); }
    static float GetXmlBoundingRadius(CIslandObject& island) { return island.GetBoundingRadius(); }
};

// The iceberg scripts see.
struct IcebergFunctions {
    // Follows the same steps as the island's Create: root first, then load, then attach.
    static CAbstract3DObject* Create(XmlDocument& doc)
    {
        CRootObject* pRoot = CurrentRootFor("createIceberg");
        if (!pRoot)
            return nullptr;
        auto* pIceberg = new CIceberg();
        pIceberg->LoadXml(doc);
        pRoot->AttachChild(pIceberg);
        return pIceberg;
    }
    static bp::object Wrap(CAbstract3DObject* pObject)
    {
        return PythonWrapperMap::Instance().Get(static_cast<CIceberg*>(pObject));
    }
    static float GetXmlBoundingRadius(CIceberg& iceberg) { return iceberg.GetBoundingRadius(); }
};

} // namespace environmentmodule

// Just returns the pair of functions; createIceberg works once the pair is passed to
// SetEnvironmentObjectCreator.
EnvironmentObjectCreator IcebergObjectCreator()
{
    return {&environmentmodule::IcebergFunctions::Create, &environmentmodule::IcebergFunctions::Wrap};
}

EnvironmentObjectCreator IslandObjectCreator()
{
    return {&environmentmodule::IslandFunctions::Create, &environmentmodule::IslandFunctions::Wrap};
}

// Replaces whatever was set for the kind; a default-constructed creator makes the kind unavailable
// again.
void SetEnvironmentObjectCreator(EnvironmentObjectKind kind, const EnvironmentObjectCreator& creator)
{
    environmentmodule::g_creators[size_t(kind)] = creator;
}

void SetScriptObjectTracker(ScriptObjectTracker pfnTracker)
{
    environmentmodule::g_pfnTracker = pfnTracker;
}

// Without a tracker the call is skipped and the answer is false, the same as when the tracker
// refuses the object.
bool TrackScriptObject(CAbstract3DObject* pObject)
{
    return environmentmodule::g_pfnTracker && environmentmodule::g_pfnTracker(pObject);
}

void RegisterEnvironmentModule()
{
    using F = environmentmodule::EnvironmentFunctions;
    // The land as scripts see it: no methods and no base.
    bp::class_<CLandObject, PythonPtr<CLandObject>, boost::noncopyable>("LandObject", bp::no_init);
    bp::def("getLand", &F::GetLand);
    bp::def("hasLand", &F::HasLand);
    bp::def("set", &F::Set);
    // Four overloads under one name, told apart by their number of arguments, from two to five.
    bp::def("playWaterEffect", &F::PlayWaterEffect2);
    bp::def("playWaterEffect", &F::PlayWaterEffect3);
    bp::def("playWaterEffect", &F::PlayWaterEffect4);
    bp::def("playWaterEffect", &F::PlayWaterEffect5);
    bp::def("enableSeaSound", &F::EnableSeaSound);
    bp::def("enableWindSound", &F::EnableWindSound);
    bp::def("getMaxLookingDistance", &F::MaxLookingDistance);
    bp::def("createIsland", &F::CreateIsland);
    bp::def("createIceberg", &F::CreateIceberg);
    bp::def("createBase", &F::CreateBase);
    using I = environmentmodule::IslandFunctions;
    // Boost.Python needs the wrapper of CAbstractInteractiveObject to exist when a class names it
    // as a base, so that class has to be registered before this function runs.
    bp::class_<CIslandObject, PythonPtr<CIslandObject>, bp::bases<CAbstractInteractiveObject>, boost::noncopyable>(
        "Island", bp::no_init)
        .def("getBase", &I::GetBase)
        .def("getMaxHeight", &I::GetMaxHeight)
        .def("getXmlBoundingRadius", &I::GetXmlBoundingRadius);
    bp::class_<CIceberg, PythonPtr<CIceberg>, bp::bases<CAbstractInteractiveObject>, boost::noncopyable>("Iceberg",
                                                                                                       bp::no_init)
        .def("getXmlBoundingRadius", &environmentmodule::IcebergFunctions::GetXmlBoundingRadius);
}
