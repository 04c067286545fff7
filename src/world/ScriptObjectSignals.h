#pragma once
#include "config/ScriptSignals.h"

class CAbstract3DObject;

// How the world emits its script-object signals with world objects: each
// goes as its one script object (None for null). The scripting layer lends
// the real emitter when its interpreter starts; before that, and in programs
// without scripts, nobody can listen and nothing is emitted.
class ScriptObjectSignals {
public:
    virtual ~ScriptObjectSignals() = default;
    virtual void Emit(ScriptSignalObject& /*signal*/, CAbstract3DObject* /*pObject*/) {}
    virtual void Emit(ScriptSignalObject2& /*signal*/, CAbstract3DObject* /*pFirst*/, CAbstract3DObject* /*pSecond*/) {}

    static ScriptObjectSignals& Get() noexcept;
    // Null restores the silent default.
    static void Set(ScriptObjectSignals* pSignals) noexcept;
};
