#pragma once

namespace os {

// Seconds since the process started (the kernel's clock ticks, 10 ms or
// finer); negative when /proc cannot tell.
double ProcessAgeSeconds();

} // namespace os
