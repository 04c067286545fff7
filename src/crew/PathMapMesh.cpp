/*
 * Turns a path-map mesh into a walk graph: a temporary scene object poses the nodes, and their
 * names and world transforms go to CPathMap with the mesh's waypoints.
 */
#include "crew/PathMapMesh.h"

#include "scene/CSceneObject.h"
#include "scene/SceneObjectRegistry.h"
#include "scene/XMesh.h"

PathMeshNodes PathMeshNodesOf(const CSceneObject& mesh)
{
    const uint32_t nCount = mesh.GetNodeCount();
    ARRAY<float4x3> locals;
    const int nDefault = mesh.FindAnimation("Default");
    if (nDefault >= 0)
        mesh.SampleAnimation(nDefault, locals, 0.0f, nullptr);
    // Nodes without a sampled pose get the identity: a mesh of 5 nodes without "Default" gets 5 of
    // them.
    while (locals.GetSize() < nCount)
        locals.Add(float4x3::Identity());
    PathMeshNodes nodes;
    nodes.transforms.SetSize(nCount, false);
    mesh.ComputeWorldTransforms(locals, nodes.transforms);
    for (uint32_t i = 0; i < nCount; ++i)
        nodes.names.Add(mesh.GetNodeName(int(i)));
    return nodes;
}

std::unique_ptr<CPathMap> BuildPathMap(XMesh& mesh)
{
    // Done before the scene object is created from the mesh.
    mesh.m_aLevels.SetSize(0);
    // The scene object poses the nodes; it is not kept.
    CSceneObject* pObject = CSceneObject::Create(mesh, nullptr, false);
    const PathMeshNodes nodes = PathMeshNodesOf(*pObject);
    // The names and transforms are already gathered in nodes.
    ReleaseSceneObject(pObject);
    return std::make_unique<CPathMap>(&mesh.m_aWaypoints, nodes);
}

std::unique_ptr<CPathMap> LoadPathMap(const StringA& sFile)
{
    XMesh mesh;
    if (!mesh.LoadFromFile(sFile))
        return std::make_unique<CPathMap>();
    return BuildPathMap(mesh);
}
