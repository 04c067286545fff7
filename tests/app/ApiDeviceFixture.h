#pragma once
// The graphics API's Direct3D 9 back end over a real GL device, with the
// built game data's effects.
#include "GlDeviceFixture.h"
#include "TempDir.h"

#include "config/StartupSettings.h"
#include "render/dx9/CAPID3Ddx9c.h"

#include <memory>

namespace apitest {

class ApiDeviceFixture : public testsupport::GlDeviceFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GlDeviceFixture::SetUp());
        m_pSettings = std::make_unique<StartupSettings>(StringA(m_dir.str().c_str()));
        m_pApi = std::make_unique<CAPID3Ddx9c>(m_pSettings.get());
        AttachDeviceD3D9(m_device.get(), nullptr, m_pApi.get());
    }
    void TearDown() override {
        if (m_pApi)
            m_pApi->CleanUp();
        m_pApi.reset();
        GlDeviceFixture::TearDown();
    }

    testsupport::TempDir m_dir;
    std::unique_ptr<StartupSettings> m_pSettings;
    std::unique_ptr<CAPID3Ddx9c> m_pApi;
};

} // namespace apitest
