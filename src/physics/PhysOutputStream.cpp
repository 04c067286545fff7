/*
 * Turns the rigid-body library's error and assertion callbacks into error entries of the log, and
 * drops notes and prints.
 */
#include "physics/PhysOutputStream.h"

#include "core/Logger.h"

namespace {
constexpr const char* kPhysOutputSource = "PHYSICS/PhysOutputStream";
// Codes from here on are notes, warnings and prints, not errors.
constexpr int kFirstNoteCode = 205;
} // namespace

void CPhysOutputStream::reportError(int code, const char* message, const char* file, int line)
{
    // Code 204 is still logged, while 205 and above end here.
    if (code >= kFirstNoteCode)
        return;
    // Null texts become empty ones, because a null for %s is undefined; the line in the text is
    // the library's, not this file's.
    Logger::Instance().Log(Logger::Error, kPhysOutputSource, __LINE__, "PhysX error : %s\nFILE: %s\nLINE: %d\nCODE:%d",
                           message ? message : "", file ? file : "", line, code);
}

int CPhysOutputStream::reportAssertViolation(const char* message, const char* file, int line)
{
    Logger::Instance().Log(Logger::Error, kPhysOutputSource, __LINE__, "PhysX Assert Violation : %s\nFILE: %s\nLINE: %d",
                           message ? message : "", file ? file : "", line);
    return 0;
}

void CPhysOutputStream::print(const char* message) { (void)message; }
