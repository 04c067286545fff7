/*
 * Keeps one shared trace object, built on first use, that discards its output.
 */
#include "core/DebugTrace.h"

DebugTrace& DebugTrace::Instance() {
    static DebugTrace s_trace;
    return s_trace;
}

void DebugTrace::Print(const char*, const char*, const char*, const char*, int) {}
