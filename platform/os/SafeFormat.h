#pragma once
#include <cstdarg>
#include <cstddef>

// A printf subset that allocates nothing, takes no lock and touches no
// locale, so crash handlers can format text inside a signal handler.
// Conversions: %d %u %x %s %%, with the 'l' length modifier, a '0' flag and
// a field width ("%04d", "%ld", "%lx"). An unknown conversion is copied as
// written. The output is always terminated; the result is the length
// written (truncated to fit).
namespace os {

size_t SafeFormat(char* pszOut, size_t nSize, const char* pszFormat, ...) __attribute__((format(printf, 3, 4)));
size_t SafeFormatV(char* pszOut, size_t nSize, const char* pszFormat, va_list args);

// Writes all n bytes to the descriptor, resuming after signals; false when
// the descriptor refuses them. Safe inside a signal handler.
bool WriteWhole(int fd, const char* p, size_t n) noexcept;

} // namespace os
