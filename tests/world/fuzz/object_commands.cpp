// Sends arbitrary command lines to a small object tree (boat -> hull -> gun,
// with a sibling): deep and odd paths, any bytes as arguments. The local
// matrices must stay finite and the tree intact.
#include "core/Logger.h"
#include "world/CAbstract3DObject.h"
#include "world/ObjectCommands.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void CommandFuzzCheck(bool bOk)
{
    if (!bOk)
        std::abort();
}

bool CommandFuzzFinite(const float4x3& m)
{
    for (int r = 0; r < 4; ++r)
        if (!IsValidFloat3(m.Row(r)))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_bQuiet = [] {
        Logger::Instance().SetThreshold(5);
        return true;
    }();
    (void)s_bQuiet;
    auto* pTop = new CAbstract3DObject();
    auto* pBoat = new CAbstract3DObject();
    auto* pHull = new CAbstract3DObject();
    auto* pGun = new CAbstract3DObject();
    pTop->SetName("top");
    pBoat->SetName("boat");
    pHull->SetName("hull");
    pGun->SetName("gun");
    pTop->AttachChild(pBoat);
    pBoat->AttachChild(pHull);
    pHull->AttachChild(pGun);
    CAbstract3DObject* const objects[] = {pTop, pBoat, pHull, pGun};
    // Lines are separated by 0 bytes; the first byte of each picks the receiver.
    const std::string text(reinterpret_cast<const char*>(data), size);
    size_t nStart = 0;
    while (nStart < text.size()) {
        size_t nEnd = text.find('\0', nStart);
        if (nEnd == std::string::npos)
            nEnd = text.size();
        const std::string line = text.substr(nStart, nEnd - nStart);
        if (!line.empty()) {
            CAbstract3DObject* pReceiver = objects[static_cast<uint8_t>(line[0]) % 4];
            const StringA sLine(line.c_str() + 1, static_cast<uint32_t>(line.size() - 1));
            pReceiver->ExecuteCommand(sLine);
            (void)ObjectCommands::GetArgumentInt(sLine, static_cast<uint8_t>(line[0]) % 5);
        }
        nStart = nEnd + 1;
    }
    for (CAbstract3DObject* pObject : objects)
        CommandFuzzCheck(CommandFuzzFinite(pObject->GetLocalMatrix()));
    CommandFuzzCheck(pGun->GetParent() == pHull && pHull->GetParent() == pBoat && pBoat->GetParent() == pTop);
    pTop->Release();
    return 0;
}
