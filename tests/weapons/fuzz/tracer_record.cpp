// Reads arbitrary bytes as a tracer record and its shell mesh (the bytes up
// to the first NUL are the record's file, the rest the mesh "fuzz.vq"
// beside it), then flies tracers of the record through a manager: added,
// placed, released and collected; ASan and UBSan catch what goes wrong.
#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "core/FileSystem.h"
#include "core/Logger.h"
#include "core/XmlDocument.h"
#include "weapons/CTracerManager.h"

#include "FuzzUserFolder.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

class FuzzCamera : public ICamera {
public:
    int32_t GetType() const override { return 0; }
    void SetOrigin(const float3&) override {}
    uint32_t GetPassFlags() const override { return 0xFFF; }
};

// Both statics are set up once, on the first call, and in this order: the second one's initialiser
// reads the first one's path. Later calls return the same folder.
std::filesystem::path TracerFuzzFolder()
{
    static const FuzzUserFolder s_folder("tracer");
    static const std::filesystem::path s_dir = [] {
        const std::filesystem::path& dir = s_folder.Path();
        ProgramFolder = (dir.string() + "/prog/").c_str();
        ResetFixedFolders();
        CFileSystem::DestroyInstance();
        const std::filesystem::path folder = dir / "prog" / "gamedata" / "AMMO";
        std::filesystem::create_directories(folder);
        return folder;
    }();
    return s_dir;
}

void WriteWhole(const std::filesystem::path& path, const uint8_t* data, size_t size)
{
    // Truncation matters because all inputs share the same two file names: a short input must not
    // keep the tail of a longer one before it.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_bQuiet = [] {
        Logger::Instance().SetThreshold(5);
        return true;
    }();
    (void)s_bQuiet;
    const std::filesystem::path folder = TracerFuzzFolder();
    // The bytes "ab", NUL, "cd" give the record "ab" and the mesh "cd". Without a NUL the whole
    // input is the record and the mesh file is empty.
    const uint8_t* pEnd = std::find(data, data + size, uint8_t(0));
    WriteWhole(folder / "tracer.xml", data, size_t(pEnd - data));
    const uint8_t* pMesh = pEnd == data + size ? pEnd : pEnd + 1;
    WriteWhole(folder / "fuzz.vq", pMesh, size_t(data + size - pMesh));

    CTracerManager::TRACER record;
    {
        // The document ends with this block, so the tracers fly with just what LoadXml put into
        // the record.
        XmlDocument doc((folder / "tracer.xml").string().c_str(), false);
        record.LoadXml(doc);
    }
    FrameValues& frame = CurrentFrame();
    frame.fGameTime = 1.0f;
    frame.fStep = 0.1f;
    // Declared after the record and so destroyed before it.
    CTracerManager manager;
    FuzzCamera camera;
    int32_t handles[4];
    for (int i = 0; i < 4; ++i) {
        handles[i] = manager.AddTracer(record, i % 2 == 0, frame.fGameTime);
        manager.SetTracerPosition(handles[i], float3{float(i), 0.0f, 0.0f});
        // The second position takes its z from the loaded record, so a size chosen by the input
        // also reaches the tracer's movement.
        manager.SetTracerPosition(handles[i], float3{float(i), 1.0f, record.tracerSize.x});
    }
    for (int nFrame = 0; nFrame < 4; ++nFrame) {
        // The clock reads 1.6, 2.2, 2.8 and 3.4. One tracer is released in each frame, so the
        // first update still has three unreleased ones and the last has none.
        frame.fGameTime += 0.6f;
        manager.ReleaseTracer(handles[nFrame], frame.fGameTime);
        manager.Update(float4x3::Identity());
        manager.AddToRenderCycle(camera, 1, 0);
    }
    frame.Unbind();
    return 0;
}
