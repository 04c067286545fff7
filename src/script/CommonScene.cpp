/*
 * Binds the scripts' access to translated texts and voices, input state, the window and collision
 * groups, after first registering the root object's part. Wrappers fetch the dictionary, input
 * system, renderer or physics scene at the moment of the call, and those that can find their
 * source absent fall back to false, zero or no action. The network and debug functions are fixed
 * answers or empty bodies, so scripts take their single-player path.
 */
#include "script/CommonScene.h"

#include "script/CommonRoot.h"

#include "config/Dictionary.h"
#include "config/InputSystem.h"
#include "config/AutomaticMode.h"
#include "config/StartParameters.h"
#include "core/Array.h"
#include "core/StringA.h"
#include "core/SystemUtils.h"
#include "core/Vector.h"
#include "physics/PhysicsAPI.h"
#include "render/CAPID3D.h"

#include <boost/python.hpp>

namespace bp = boost::python;

struct CommonSceneFunctions {
    static StringA Translated(const StringA& sKey) { return Gui::Dictionary::Instance().Translate(sKey); }
    static StringA TranslatedText(const StringA& sKey) { return Gui::Dictionary::Instance().TranslateMission(sKey); }
    // Never None: a missing key gives the dictionary's one empty record.
    static const Gui::Dictionary::VoiceInfo& TranslatedSoundInfo(const StringA& sKey) {
        // The result is dereferenced untested, which relies on the dictionary returning a record
        // for every key.
        return *Gui::Dictionary::Instance().GetVoiceInfo(sKey);
    }
    static StringA VoiceMessage(const Gui::Dictionary::VoiceInfo& info) { return StringA(info.message.c_str()); }
    static StringA VoiceSound(const Gui::Dictionary::VoiceInfo& info) { return StringA(info.sound.c_str()); }

    static int ProcessorCount() { return GetProcessorCount(); }
    static void ParticlesEnable(bool) {}
    static bool ScriptInputDisabled() {
        // Without an input system the answer is false, meaning that input is not disabled.
        const InputSystem* pInput = InputSystem::Instance();
        return pInput && pInput->IsScriptInputDisabled();
    }
    static bool DialogInputDisabled() {
        const InputSystem* pInput = InputSystem::Instance();
        return pInput && pInput->IsDialogInputDisabled();
    }
    static bool DebugInputEnabled() {
        // Debug input counts as off until the start parameters are loaded.
        const INITIAL_PARAMS* pParams = GetLoadedStartParameters();
        return pParams && pParams->debug_input;
    }
    static bool AutomaticMode() { return IsAutomaticMode(); }
    // Gives 0 while there is no renderer, so a script must not divide by the result unchecked.
    static float WindowAspect() { return g_pAPI3D ? g_pAPI3D->m_fAspectRatio : 0.0f; }
    static void EnableCollision(PhysicsAPI::CollisionGroup a, PhysicsAPI::CollisionGroup b, bool bOn) {
        // Without a physics scene the setting is dropped, not kept for a later one.
        if (PhysicsAPI::HasInstance())
            PhysicsAPI::Instance().SetGroupCollision(a, b, bOn);
    }
    static bool Never() { return false; }
    static bool Always() { return true; }
    // Scripts calling this function get None and have to test for it.
    static bp::object NoMissionManager() { return bp::object(); }

    // Outside a network game these accept their arguments and do nothing.
    static void NetRespawnPoints(const ARRAY<float2>&) {}
    static void NetName(const StringA&) {}
    static void NetDeathBar(bool) {}
    static void NetNothing() {}
};

// New functions need an entry here to be visible to scripts.
void RegisterCommonScene() {
    using F = CommonSceneFunctions;
    RegisterCommonRoot();
    bp::class_<Gui::Dictionary::VoiceInfo, boost::noncopyable>("VoiceInfo", bp::no_init)
        .add_property("message", &F::VoiceMessage)
        .add_property("sound", &F::VoiceSound);
    bp::def("enableCollision", &F::EnableCollision);
    bp::def("getProcessorCount", &F::ProcessorCount);
    bp::def("particlesEnable", &F::ParticlesEnable);
    bp::def("getTranslatedText", &F::TranslatedText);
    bp::def("getTranslated", &F::Translated);
    // Python refers to the dictionary's own record, which is neither copied nor freed with the
    // Python object.
    bp::def("getTranslatedSoundInfo", &F::TranslatedSoundInfo, bp::return_value_policy<bp::reference_existing_object>());
    bp::def("getMissionManager", &F::NoMissionManager);
    bp::def("isScriptInputDisabled", &F::ScriptInputDisabled);
    bp::def("isDialogInputDisabled", &F::DialogInputDisabled);
    bp::def("isDebugInputEnabled", &F::DebugInputEnabled);
    bp::def("isAutomaticMode", &F::AutomaticMode);
    bp::def("getWindowAspect", &F::WindowAspect);
    bp::def("setNetRespawnPoints", &F::NetRespawnPoints);
    bp::def("setNetName", &F::NetName);
    // Shares its function with "setNetName", since both take one string and ignore it.
    bp::def("setNetNaval", &F::NetName);
    bp::def("netStartDeathPBar", &F::NetDeathBar);
    bp::def("netStopDeathPBar", &F::NetNothing);
    bp::def("netShowStat", &F::NetNothing);
    bp::def("netHideStat", &F::NetNothing);
    bp::def("isNetSingle", &F::Always);
    bp::def("isDebug", &F::Never);
    bp::def("isNavalPreviewMode", &F::Never);
}
