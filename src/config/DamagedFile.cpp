/*
 * Renames an unusable file to an unused sibling name, and separates refused permission from other
 * read errors.
 */
#include "config/DamagedFile.h"

#include "platform/os/Files.h"
#include "platform/os/PathResolver.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace DamagedFile {

StringA KeepAside(const StringA& sPath) {
    for (int i = 0; i < 1000; ++i) {
        StringA sAside = sPath + ".damaged";
        // Pass 0 tries "a.xml.damaged", pass 1 "a.xml.damaged1", the last one "a.xml.damaged999".
        if (i > 0)
            sAside.AppendFormat("%d", i);
        if (os::PathExists(sAside.View()))
            continue;
        if (std::rename(os::ResolvePath(sPath.View()).c_str(), os::ResolvePath(sAside.View()).c_str()) != 0)
            return StringA();
        os::PathResolver::Instance().Forget();
        return sAside;
    }
    return StringA();
}

bool IsUnreadable(const StringA& sPath, StringA& sReason) {
    const int nError = os::ReadAccessError(sPath.View());
    // Other errors, a missing file included, also answer false, so false does not mean readable.
    if (nError != EACCES && nError != EPERM)
        return false;
    sReason = std::strerror(nError);
    return true;
}

} // namespace DamagedFile
