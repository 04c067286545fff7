/*
 * Supplies a fixed camera for water tests, computed once from an eye, a target and a lens. The
 * constructor builds the projection, multiplies it behind the view matrix and takes six clip
 * planes from the product, so the matrices and the polygon test agree with each other. After that
 * the getters only hand out stored values, and setting the origin has no effect. A test that needs
 * another view makes another camera; only the id can be changed afterwards.
 */
#pragma once
#include "config/ICamera.h"
#include "core/Matrix.h"
#include "core/Vector.h"

#include <cmath>
#include <cstdint>

namespace watertest {

// A perspective camera with the engine's conventions: right-handed view
// (looking along -z of its frame), view depth -near -> 0 and -far -> 1, row
// vectors; its frustum planes answer the polygon test.
class TestCamera : public ICamera {
public:
    TestCamera(const float3& eye, const float3& target, float fFov = 0.6283185f, float fAspect = 1.0f,
               float fNear = 1.0f, float fFar = 5000.0f)
        : m_eye(eye), m_target(target), m_fFov(fFov), m_fAspect(fAspect), m_fNear(fNear), m_fFar(fFar)
    {
        const float s = 1.0f / std::tan(fFov * 0.5f);
        m_proj = float4x4();
        m_proj.m[0][0] = s / fAspect;
        m_proj.m[1][1] = s;
        // With near 1 and far 5000, a point at z = -1 gets depth 5000/4999 - 5000/4999 = 0, and
        // one at z = -5000 gets 5000 after the same sum, which divided by w = 5000 is 1.
        m_proj.m[2][2] = fFar / (fNear - fFar);
        m_proj.m[2][3] = -1.0f;
        m_proj.m[3][2] = fNear * fFar / (fNear - fFar);
        const float3 dir = target - eye;
        // A view straight up or down is parallel to the y axis, which then cannot serve as up, so
        // -z takes over. The limit is tight: from (0, 50, 0) to (0, 0, 0.01) the sideways part
        // 0.01 exceeds 0.00005 and y is kept.
        m_up = std::fabs(dir.x) + std::fabs(dir.z) < 1e-6f * std::fabs(dir.y) ? float3(0, 0, -1) : float3(0, 1, 0);
        m_viewProj = float4x4(BuildLookAtMatrix(target, eye, m_up)) * m_proj;
        // With row vectors each clip coordinate is the point times one column, so the columns are
        // laid out as rows here.
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 4; ++i)
                m_col[j][i] = m_viewProj.m[i][j];
        const float* c0 = m_col[0];
        const float* c1 = m_col[1];
        const float* c2 = m_col[2];
        const float* c3 = m_col[3];
        for (int i = 0; i < 4; ++i) {
            // Each plane is a clip inequality that is not negative inside: x >= -w, x <= w, y <=
            // w, y >= -w, z >= 0 and z <= w. They are not normalised, so only the sign of a result
            // has meaning, not its size.
            m_planes[0][i] = c3[i] + c0[i];
            m_planes[1][i] = c3[i] - c0[i];
            m_planes[2][i] = c3[i] - c1[i];
            m_planes[3][i] = c3[i] + c1[i];
            m_planes[4][i] = c2[i];
            m_planes[5][i] = c3[i] - c2[i];
        }
    }

    int32_t GetType() const override { return 0; }
    void SetOrigin(const float3&) override {}
    float3 GetEyePosition() const override { return m_eye; }
    // Not normalised: its length is the distance from eye to target.
    float3 GetLookVector() const override { return m_target - m_eye; }
    float3 GetTargetPosition() const override { return m_target; }
    float3 GetUpVector() const override { return m_up; }
    bool GetViewProjection(float4x4& out) const override
    {
        out = m_viewProj;
        return true;
    }
    bool GetProjection(float4x4& out) const override
    {
        out = m_proj;
        return true;
    }
    float GetFarDistance() const override { return m_fFar; }
    float GetFieldOfView() const override { return m_fFov; }
    float GetAspect() const override { return m_fAspect; }
    uint32_t GetCameraId() const override { return m_dwId; }
    uint32_t GetPassFlags() const override { return m_dwId & 0xF; }
    bool IsUnderWater() const override { return m_eye.y < 0.0f; }
    // Takes exactly three points. Returns -1 when one plane has all of them behind it, 1 when no
    // point is behind a plane, and 0 otherwise. A triangle outside the view near a corner can
    // still give 0, because no single plane rejects it.
    int32_t IsPolygonVisible(const float3* p) const override
    {
        bool bPartly = false;
        for (const auto& plane : m_planes) {
            int behind = 0;
            // The comparison binds last, so each point adds 0 or 1; a point lying on the plane
            // counts as inside.
            for (int k = 0; k < 3; ++k)
                behind += plane[0] * p[k].x + plane[1] * p[k].y + plane[2] * p[k].z + plane[3] < 0.0f;
            if (behind == 3)
                return -1;
            bPartly |= behind > 0;
        }
        return bPartly ? 0 : 1;
    }

    uint32_t m_dwId = 1;

private:
    float3 m_eye, m_target, m_up;
    float m_fFov, m_fAspect, m_fNear, m_fFar;
    float4x4 m_proj, m_viewProj;
    float m_col[4][4] = {};
    float m_planes[6][4] = {};
};

} // namespace watertest
