#pragma once

// StringA crosses as str (Windows-1251, up to its first NUL); only str (or a
// subclass) converts back, never bytes, numbers or None.
void RegisterStringConverters();
