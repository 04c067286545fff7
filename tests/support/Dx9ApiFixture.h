#pragma once
#include "config/StartupSettings.h"
#include "render/dx9/CAPID3Ddx9c.h"

#include "GlDeviceFixture.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <memory>

namespace testsupport {

// The graphics API over its Direct3D 9 back end on a real GL device (Xvfb in
// tests), with the defaults loaded from the built game data. BeforeAttach
// runs between the API's construction and the hand-over of the device.
class Dx9ApiFixture : public GlDeviceFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(GlDeviceFixture::SetUp());
        m_pSettings = std::make_unique<StartupSettings>(StringA(m_apiDir.str().c_str()));
        m_pApi = CreateApi(m_pSettings.get());
        BeforeAttach();
        Attach();
    }
    void TearDown() override
    {
        if (m_pApi)
            m_pApi->CleanUp();
        m_pApi.reset();
        GlDeviceFixture::TearDown();
    }
    virtual void BeforeAttach() {}
    // The framework's hand-over of the device to the back end.
    virtual void Attach() { AttachDeviceD3D9(m_device.get(), nullptr, m_pApi.get()); }
    // A fixture that watches the device's calls gives its own back end.
    virtual std::unique_ptr<CAPID3Ddx9c> CreateApi(StartupSettings* pSettings)
    {
        return std::make_unique<CAPID3Ddx9c>(pSettings);
    }

    TempDir m_apiDir;
    std::unique_ptr<StartupSettings> m_pSettings;
    std::unique_ptr<CAPID3Ddx9c> m_pApi;
};

} // namespace testsupport
