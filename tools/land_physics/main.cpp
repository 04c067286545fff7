// land_physics IN.vq OUT.pvq: writes the physics model of a land piece, one
// static body whose triangle mesh is the piece's collision level ("COLL";
// without one, its first level), in the piece's own coordinates: the land
// poses the body at its matrix when it loads it. Written whole or not at all.
#include "LandPhysicsModel.h"

#include "physics/PVQRecords.h"
#include "platform/os/Files.h"
#include "scene/XMesh.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: land_physics IN.vq OUT.pvq\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    XMesh mesh;
    if (bytes.empty() || !mesh.LoadFromMemory(bytes.data(), bytes.size(), StringA(argv[1]))) {
        std::fprintf(stderr, "land_physics: cannot read %s\n", argv[1]);
        return 1;
    }
    PVQ::Container container;
    if (!landphysics::BuildLandPhysicsModel(mesh, container)) {
        std::fprintf(stderr, "land_physics: %s holds no ground triangles\n", argv[1]);
        return 1;
    }
    const std::vector<uint8_t> data = PVQ::ToBinary(container);
    if (!os::WriteFileWhole(argv[2], data.data(), data.size())) {
        std::fprintf(stderr, "land_physics: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
