/*
 * Creates a GL buffer object and keeps a CPU copy in step with it. Lock checks the range and hands
 * out a pointer into the copy; Unlock sends the range that Lock recorded, so the calls come in
 * pairs. Each upload or readback binds GL_ARRAY_BUFFER and then puts the earlier binding back,
 * leaving the caller's state as it was.
 */
#include "platform/gpu/Buffer.h"
#include "platform/gpu/Device.h"

#include "platform/gpu/Texture.h"

#include <GL/gl.h>
#include <GL/glext.h>

namespace gpu {

Buffer::Buffer(BufferKind kind, uint32_t size, uint32_t usage, uint32_t indexBits)
    : m_kind(kind), m_usage(usage), m_indexBits(indexBits == 32 ? 32 : 16), m_cpu(size, 0)
{
    // Index data is uploaded through the array target so that no vertex
    // array object's element binding is disturbed.
    GLint previous = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &previous);
    glGenBuffers(1, &m_glName);
    glBindBuffer(GL_ARRAY_BUFFER, m_glName);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(size), m_cpu.data(), (usage & USAGE_DYNAMIC) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, GLuint(previous));
}

std::unique_ptr<Buffer> Buffer::Create(BufferKind kind, uint32_t byteSize, uint32_t usage, uint32_t indexBits)
{
    if (byteSize == 0 || byteSize > 0x40000000u)
        return nullptr;
    return std::unique_ptr<Buffer>(new Buffer(kind, byteSize, usage, indexBits));
}

Buffer::~Buffer()
{
    Device::ForgetBuffer(this);
    if (m_glName)
        glDeleteBuffers(1, &m_glName);
}

void* Buffer::Lock(uint32_t offset, uint32_t size, uint32_t flags)
{
    if (m_bLocked)
        return nullptr;
    const uint32_t total = GetSize();
    if (flags & LOCK_DISCARD)
        offset = 0, size = total;
    if (size == 0 && offset < total)
        size = total - offset;
    // The offset is tested first so that the subtraction cannot wrap, as offset + size could. With
    // 100 bytes, offset 60 and size 0 became 40 above and passes; size 41 fails.
    if (offset >= total || size > total - offset)
        return nullptr;
    // A discarding lock skips the readback, since the old contents are given up anyway. The whole
    // copy is fetched, not just the locked range, because the stale flag covers the entire buffer.
    if (m_bStale && !(flags & LOCK_DISCARD)) {
        GLint previous = 0;
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &previous);
        glBindBuffer(GL_ARRAY_BUFFER, m_glName);
        glGetBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(m_cpu.size()), m_cpu.data());
        glBindBuffer(GL_ARRAY_BUFFER, GLuint(previous));
    }
    m_bStale = false;
    m_bLocked = true;
    m_lockOffset = offset;
    m_lockSize = size;
    m_lockFlags = flags;
    return m_cpu.data() + offset;
}

bool Buffer::Unlock()
{
    if (!m_bLocked)
        return false;
    m_bLocked = false;
    if (m_lockFlags & LOCK_READONLY)
        return true;
    GLint previous = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &previous);
    glBindBuffer(GL_ARRAY_BUFFER, m_glName);
    // Respecifying the whole store lets the driver give new memory instead of waiting for draws
    // that still use the old one.
    if (m_lockFlags & LOCK_DISCARD)
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_cpu.size()), m_cpu.data(),
                     (m_usage & USAGE_DYNAMIC) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    else
        glBufferSubData(GL_ARRAY_BUFFER, GLintptr(m_lockOffset), GLsizeiptr(m_lockSize), m_cpu.data() + m_lockOffset);
    glBindBuffer(GL_ARRAY_BUFFER, GLuint(previous));
    return true;
}

} // namespace gpu
