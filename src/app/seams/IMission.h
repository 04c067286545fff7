#pragma once
#include "core/RefClass.h"
#include "core/StringA.h"

#include <cstdint>

class ISceneRoot;

// A loaded mission as the client drives it.
class IMission : public RefClass<1> {
public:
    enum Kind : int32_t { Ordinary = 0, Menu = 1, Empty = 2 };

    virtual const StringA& GetName() const = 0;
    virtual int32_t GetKind() const = 0;
    virtual void SetKind(int32_t nKind) = 0;
    virtual ISceneRoot* GetRoot() const = 0;
    // Whether the script has a think hook (None counts).
    virtual bool HasThinkHook() const = 0;
    // Binds the mission's root and runs the script's think.
    virtual bool Think() = 0;
    // Hands the frame's bound input to the script.
    virtual void ProcessScriptInput() = 0;
    // Executes the loaded script and binds its hooks.
    virtual void RunScript() = 0;
    // Whether the script's set-up ended in an error, or the mission's own
    // script could not be loaded and another stands in.
    virtual bool SetUpFailed() const { return false; }
};
