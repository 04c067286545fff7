#pragma once
#include "config/ICamera.h"
#include "platform/window/Dxut.h"
#include "render/CAPID3D.h"
#include "view/RenderListDraw.h"
#include "world/RenderList.h"

#include <gtest/gtest.h>

namespace testsupport {

// One frame of a camera's collected list drawn over black and presented:
// the list is sorted, drawn and emptied, and the picture read back.
inline dxut::BmpImage DrawListOverBlack(CAPID3D& api, ICamera& camera, RenderList& list)
{
    list.Sort();
    api.BeginScene();
    const float4 clear(0.0f, 0.0f, 0.0f, 1.0f);
    api.Clear(CAPID3D::CLEAR_TARGET | CAPID3D::CLEAR_ZBUFFER, &clear, 1.0f, 0, 0, nullptr);
    DrawRenderList(list, camera);
    api.EndScene();
    api.Present();
    list.Reset();
    dxut::BmpImage shown;
    EXPECT_TRUE(dxut::ReadBackBuffer(shown));
    return shown;
}

} // namespace testsupport
