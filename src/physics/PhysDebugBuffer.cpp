/*
 * Sets aside room for 2000 lines up front, none for points.
 */
#include "physics/PhysDebugBuffer.h"

PhysDebugBuffer::PhysDebugBuffer() { m_Lines.Reserve(2000); }
