#pragma once
// A shader-constant provider: it serves one effect parameter, attaches
// itself to every technique that uses it when the technique record is
// built, and fills the parameter whenever the technique is used.

#include "core/StringA.h"
#include "render/API3DHandle.h"

#include <sigc++/sigc++.h>

class API3DEffect;
struct SemanticValues;
struct TechniqueRecord;

class API3DSemantic : public sigc::trackable {
public:
    using Registry = sigc::signal<void(API3DEffect*, TechniqueRecord*)>;

    StringA m_sName = "NULL";
    sigc::connection m_Registration;

    API3DSemantic();
    virtual ~API3DSemantic();
    API3DSemantic(const API3DSemantic&) = delete;
    API3DSemantic& operator=(const API3DSemantic&) = delete;

    // Appends a per-draw binding when the technique uses the parameter.
    virtual bool Bind(API3DEffect& effect, TechniqueRecord& record);
    virtual void Apply(API3DEffect& effect, API3DHANDLE h, const SemanticValues* pValues, uint32_t dwWord0,
                       uint32_t dwLimit) = 0;

    // Emitted once for every technique record built; outlives the providers.
    static Registry& s_sigBindSemantics();
};
