#include "net/NetObjectsCreator.h"

#include "net/NetScript.h"

namespace Net {

CNavalObject* NetObjectsCreator::CreateNavalByScript(NetScriptRunner& script, const StringA& sType)
{
    if (sType.IsEmpty())
        return nullptr;
    script.setText(NetScripts::kNavalTypeVariable, sType);
    if (!script.run(NetScripts::kCreateNaval))
        return nullptr;
    return script.naval(NetScripts::kCreatedNavalVariable);
}

} // namespace Net
