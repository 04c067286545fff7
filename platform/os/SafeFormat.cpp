/*
 * Formats text into a caller's buffer using only stack memory. SafeFormat hands its arguments to
 * SafeFormatV, which walks the format once and sends its output through a SafeFormatWriter; the
 * writer drops what does not fit, and Finish adds the terminator. WriteWhole stands apart and
 * pushes finished bytes to a descriptor.
 */
#include "platform/os/SafeFormat.h"

#include <cerrno>
#include <unistd.h>

namespace os {
namespace {

class SafeFormatWriter {
public:
    // One byte is held back for the terminator, so m_nLen stays at or below nSize - 1 and Finish
    // can write at that index. That needs nSize of at least 1, which SafeFormatV checks before it
    // makes a writer.
    SafeFormatWriter(char* pszOut, size_t nSize) : m_pOut(pszOut), m_nCap(nSize ? nSize - 1 : 0) {}

    void Put(char c) {
        if (m_nLen < m_nCap)
            m_pOut[m_nLen++] = c;
    }
    void Puts(const char* psz) {
        for (; *psz; ++psz)
            Put(*psz);
    }
    // Digits of an unsigned value, padded to nWidth with cPad.
    void Number(unsigned long long nValue, unsigned nBase, bool bNegative, int nWidth, char cPad) {
        // The longest case is a 64-bit value in base 10, at 20 digits.
        char digits[24];
        int n = 0;
        do {
            digits[n++] = "0123456789abcdef"[nValue % nBase];
            nValue /= nBase;
        } while (nValue);
        // For -5 in width 4 the padding is 4 - 1 - 1 = 2. With zeros the sign goes before it,
        // giving "-005"; with spaces it goes after.
        int nPadding = nWidth - n - (bNegative ? 1 : 0);
        if (bNegative && cPad == '0')
            Put('-');
        for (; nPadding > 0; --nPadding)
            Put(cPad);
        if (bNegative && cPad != '0')
            Put('-');
        while (n)
            Put(digits[--n]);
    }
    size_t Finish() {
        m_pOut[m_nLen] = '\0';
        return m_nLen;
    }

private:
    char* m_pOut;
    size_t m_nCap;
    size_t m_nLen = 0;
};

} // namespace

size_t SafeFormatV(char* pszOut, size_t nSize, const char* pszFormat, va_list args) {
    if (!pszOut || nSize == 0)
        return 0;
    SafeFormatWriter out(pszOut, nSize);
    for (const char* p = pszFormat; *p; ++p) {
        if (*p != '%') {
            out.Put(*p);
            continue;
        }
        const char* pStart = p++;
        char cPad = ' ';
        if (*p == '0') {
            cPad = '0';
            ++p;
        }
        int nWidth = 0;
        while (*p >= '0' && *p <= '9')
            nWidth = nWidth * 10 + (*p++ - '0');
        bool bLong = false;
        if (*p == 'l') {
            bLong = true;
            ++p;
        }
        switch (*p) {
        case 'd': {
            const long long n = bLong ? va_arg(args, long) : va_arg(args, int);
            // Subtracting from zero in unsigned arithmetic gives the right magnitude even for the
            // smallest long, where plain negation would overflow.
            const unsigned long long nAbs = n < 0 ? 0ull - (unsigned long long)n : (unsigned long long)n;
            out.Number(nAbs, 10, n < 0, nWidth, cPad);
            break;
        }
        case 'u':
            out.Number(bLong ? va_arg(args, unsigned long) : va_arg(args, unsigned), 10, false, nWidth, cPad);
            break;
        case 'x':
            out.Number(bLong ? va_arg(args, unsigned long) : va_arg(args, unsigned), 16, false, nWidth, cPad);
            break;
        case 's': {
            const char* psz = va_arg(args, const char*);
            out.Puts(psz ? psz : "(null)");
            break;
        }
        case '%':
            out.Put('%');
            break;
        default:
            // Unknown or cut-off conversion: copy it as written.
            for (const char* q = pStart; q <= p && *q; ++q)
                out.Put(*q);
            // Here p stands on the terminator, and the outer loop's ++p would step past it.
            if (!*p)
                return out.Finish();
            break;
        }
    }
    return out.Finish();
}

size_t SafeFormat(char* pszOut, size_t nSize, const char* pszFormat, ...) {
    va_list args;
    va_start(args, pszFormat);
    const size_t n = SafeFormatV(pszOut, nSize, pszFormat, args);
    va_end(args);
    return n;
}

bool WriteWhole(int fd, const char* p, size_t n) noexcept {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR)
            continue;
        // A zero result counts as a refusal, since retrying it could loop forever.
        if (w <= 0)
            return false;
        p += w;
        n -= size_t(w);
    }
    return true;
}

} // namespace os
