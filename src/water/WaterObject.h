#pragma once
#include <cstdint>

// The sea of the current environment. Its owner (the environment object)
// publishes it as the current water object; records that load while no water
// object is current behave as in the default water mode.
class CWaterObject {
public:
    static constexpr uint32_t kDefaultWaterMode = 3;

    CWaterObject() = default;
    virtual ~CWaterObject();
    CWaterObject(const CWaterObject&) = delete;
    CWaterObject& operator=(const CWaterObject&) = delete;

    static CWaterObject* GetCurrent() noexcept;
    // Null unpublishes; an object being destroyed unpublishes itself.
    static void SetCurrent(CWaterObject* pWater) noexcept;
    // The current water object's mode, or the default mode without one.
    static uint32_t GetCurrentMode() noexcept;

    // 1 the first water surface, 3 the Direct3D 9 sea, 4 the Direct3D 10 sea.
    uint32_t m_dwWaterMode = kDefaultWaterMode;
};
