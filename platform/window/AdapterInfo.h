#pragma once
#include <string>

namespace dxut {

// The device's driver vendor text and its largest multisample count; empty
// and 0 while no device exists.
std::string GetAdapterVendor();
int GetMaxSamples();

} // namespace dxut
