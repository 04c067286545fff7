/*
 * Builds physics records that look random but repeat for a given seed: one generator supplies each
 * name, count, flag and number. MakeContainer is the only public way in; it calls MakeModel, which
 * calls MakeShape, so the result is a full tree of models, bodies, shapes, joints and materials.
 * Since the draws share one sequence, adding, dropping or reordering one changes what follows it
 * for the same seed. A second MakeContainer on the same factory goes on from where the first
 * stopped.
 */
#pragma once
// Physics-model records made from a seed, for round trips and fuzz seeds.
#include "physics/PVQRecords.h"

#include <random>

namespace physicstest {

class PvqFactory {
public:
    explicit PvqFactory(uint32_t seed) : m_rng(seed) {}

    PVQ::Container MakeContainer()
    {
        PVQ::Container c;
        c.version = Next(3) == 0 ? 0x02080100u : uint32_t(m_rng());
        c.name = Name("container");
        // One to three models, so vecModels.front() is there for a caller; the materials below may
        // be none at all.
        for (int i = 0, n = int(Next(3)) + 1; i < n; ++i)
            c.vecModels.push_back(MakeModel());
        for (int i = 0, n = int(Next(3)); i < n; ++i) {
            PVQ::PhysicsMaterial m;
            m.name = Name("material");
            m.id = uint32_t(m_rng());
            m.restitution = Float();
            m.dirOfMotion = Vec();
            c.vecMaterials.push_back(m);
        }
        return c;
    }

private:
    PVQ::Model MakeModel()
    {
        PVQ::Model m;
        m.name = Name("model");
        for (int i = 0, n = int(Next(3)) + 1; i < n; ++i) {
            PVQ::RigidBody b;
            b.name = Name("body");
            b.rigidBodyFlags = int32_t(Next(0x4000));
            b.collisionGroup = Next(28);
            b.position = Vec();
            // Braces evaluate their items left to right, so the four draws have a fixed order;
            // plain function arguments would not promise that.
            b.orientation = {Float(), Float(), Float(), Float()};
            b.COM = Vec();
            b.massDensity = Float() * 1000.0f;
            b.agularVelocity = Vec();
            b.waterPressure = Float();
            for (int s = 0, ns = int(Next(4)); s < ns; ++s)
                b.vecShapes.push_back(MakeShape());
            m.vecRigidBodies.push_back(b);
        }
        for (int i = 0, n = int(Next(3)); i < n; ++i) {
            PVQ::Joint j;
            j.name = Name("joint");
            // Drawn apart from the bodies made above, so a joint may name a body the model lacks,
            // or none.
            j.rigidBody1 = Name("body");
            j.rigidBody2 = Name("body");
            j.jointFlags = int32_t(Next(0x8000));
            j.frame2.matrix.m[2][1] = Float();
            j.twistLimit.limitLow.limit = Float();
            j.breakForce = Float() * 100.0f;
            m.vecJoints.push_back(j);
        }
        return m;
    }

    PVQ::Shape MakeShape()
    {
        PVQ::Shape s;
        s.name = Name("shape");
        s.shapeType = int32_t(Next(6));
        s.localPosition = Vec();
        s.dimensions = Vec();
        s.raduis = Float();
        s.shapeFlags = int32_t(Next(8));
        if (s.shapeType == PVQ::Shape::Mesh) {
            s.triangleMesh = std::make_unique<PVQ::TriangleMesh>();
            // Zero to four triangles; with none the shape still owns an empty mesh, not a null
            // one.
            for (int i = 0, n = int(Next(5)) * 3; i < n; ++i) {
                s.triangleMesh->vertices.push_back(Vec());
                s.triangleMesh->indices.push_back(Next(16));
            }
            s.triangleMesh->triangles = uint32_t(s.triangleMesh->indices.size() / 3);
        }
        if (s.shapeType == PVQ::Shape::Convex) {
            s.convexHull = std::make_unique<PVQ::ConvexHull>();
            for (int i = 0, n = int(Next(6)) + 4; i < n; ++i)
                s.convexHull->vertices.push_back(Vec());
            s.convexHull->skinWidth = Float();
        }
        return s;
    }

    // The result runs from 0 to n - 1, and n must not be zero.
    uint32_t Next(uint32_t n) { return uint32_t(m_rng() % n); }
    // Values that survive six significant digits, so both forms agree.
    float Float() { return float(int(Next(20001)) - 10000) / 100.0f; }
    float3 Vec() { return {Float(), Float(), Float()}; }
    // One name in four is empty, and a number below 100 lets names repeat.
    StringA Name(const char* pszStem) { return Next(4) == 0 ? StringA() : FormatString("%s%u", pszStem, Next(100)); }

    std::mt19937 m_rng;
};

} // namespace physicstest
