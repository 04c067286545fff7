// Feeds arbitrary bytes to the "_sound" functions that take a file name (the
// first byte picks the function, the rest is the name): parent folders,
// absolute and drive paths, empty names, NUL and blanks. Every call must
// return or raise, and every sound it made (under the scene root, as music
// or unattached) must name a file inside the game data.
#include "ScriptFuzzFolder.h"
#include "config/FrameValues.h"
#include "script/EnvironmentModule.h"
#include "script/PythonWrapperMap.h"
#include "sound/SoundEngine.h"
#include "soundscene/C3DSound.h"
#include "world/CRootObject.h"
#include "world/ObjectPtr.h"

#include <Python.h>
#include <boost/python.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

namespace {

constexpr const char* kSoundNameCalls[] = {
    "_sound.play3DSound(name, float3(0, 0, 5))",
    "_sound.play3DLoop(name, float3(0, 0, 5))",
    "_sound.play3DSpeech(name, float3(0, 0, 5), None, 20.0, 0, 1.0, False)",
    "_sound.play3DSpeechLoop(name, float3(0, 0, 5), None, 20.0, 0, 1.0, True, 0.5)",
    "_sound.play2DSound(name)",
    "_sound.play2DLoop(name, -100, 1.0, 1.0)",
    "_sound.play3DVoice(name, None, _common.getRoot(), 5.0)",
    "_sound.createSound(name)",
    "_sound.create2DSpeechSound(name)",
    "_sound.playMusic(name, True)",
    "_sound.preload(name)",
    "_sound.loadMusic(name)",
};

// Inside the game data once the engine's trimming and the host's folder
// steps are applied: '/' and '\' both separate, "." stays, ".." climbs.
bool InsideGameData(std::string_view name)
{
    constexpr std::string_view kBlanks = " \t\r\n";
    const size_t first = name.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return true;
    name = name.substr(first, name.find_last_not_of(kBlanks) - first + 1);
    int nDepth = 0;
    size_t pos = 0;
    while (pos <= name.size()) {
        size_t end = name.find_first_of("/\\", pos);
        if (end == std::string_view::npos)
            end = name.size();
        const std::string_view part = name.substr(pos, end - pos);
        if (part == "..")
            --nDepth;
        else if (!part.empty() && part != ".")
            ++nDepth;
        if (nDepth < 0)
            return false;
        pos = end + 1;
    }
    return true;
}

void Require(bool bHolds)
{
    if (!bHolds)
        std::abort();
}

// The scene and the engine the calls play in, made once per process; what
// one input made goes before the next.
struct SoundNameWorld {
    static SoundNameWorld& Instance()
    {
        static auto* s_pWorld = new SoundNameWorld();
        return *s_pWorld;
    }
    SoundNameWorld()
    {
        StartScriptFuzzFolder("sound_names", "Sounds");
        CurrentFrame().fRealTime = 100.0f;
        CurrentFrame().bInLogic = true;
        engine.SetDeviceReadyForTest(true);
        pRoot = new CRootObject();
        pRoot->UpdateScene();
        pRoot->Resume();
        SetScriptObjectTracker([](CAbstract3DObject* pObject) {
            Instance().made.push_back(std::make_unique<ObjectPtr>(pObject));
            return true;
        });
        pNamespace = PyDict_New();
        PyDict_SetItemString(pNamespace, "__builtins__", PyEval_GetBuiltins());
        PyObject* pResult = PyRun_String("import _sound, _common\nfrom _common import float3\n", Py_file_input,
                                         pNamespace, pNamespace);
        if (!pResult) {
            PyErr_Print();
            std::abort();
        }
        Py_DECREF(pResult);
    }
    // Every sound the call made names a file inside the game data.
    void Check()
    {
        for (uint32_t i = 0; i < pRoot->GetChildCount(); ++i)
            if (const auto* pSound = dynamic_cast<const C3DSound*>(pRoot->GetChild(i)))
                Require(InsideGameData(pSound->GetSampleName().View()));
        if (const ISceneSound* pMusic = engine.GetMusic())
            Require(InsideGameData(pMusic->GetSampleName().View()));
        for (const auto& pMade : made)
            if (const auto* pSound = dynamic_cast<const C3DSound*>(pMade->Get()))
                Require(InsideGameData(pSound->GetSampleName().View()));
    }
    void Clear()
    {
        for (const auto& pMade : made)
            if (CAbstract3DObject* pObject = pMade->Get())
                pObject->Release();
        made.clear();
        while (pRoot->GetChildCount() > 0)
            pRoot->GetChild(0)->Release();
        engine.StopMusic();
        engine.DrainQueue();
    }

    SoundEngine engine;
    CRootObject* pRoot = nullptr;
    std::vector<std::unique_ptr<ObjectPtr>> made;
    PyObject* pNamespace = nullptr;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SoundNameWorld& world = SoundNameWorld::Instance();
    if (size == 0)
        return 0;
    const char* pszCall = kSoundNameCalls[data[0] % std::size(kSoundNameCalls)];
    // Each byte one character, NUL included.
    PyObject* pName = PyUnicode_DecodeLatin1(reinterpret_cast<const char*>(data) + 1, Py_ssize_t(size - 1), nullptr);
    Require(pName != nullptr);
    PyDict_SetItemString(world.pNamespace, "name", pName);
    Py_DECREF(pName);
    PyObject* pResult = PyRun_String(pszCall, Py_eval_input, world.pNamespace, world.pNamespace);
    if (pResult)
        Py_DECREF(pResult);
    else
        PyErr_Clear();
    world.Check();
    world.Clear();
    return 0;
}
