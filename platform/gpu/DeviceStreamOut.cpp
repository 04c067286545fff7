// Stream output over transform feedback: a capturing draw writes its
// vertices into the bound buffer and the buffer keeps how far it is filled,
// so a later DrawAuto knows its vertex count without asking the caller.
#include "platform/gpu/Device.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>

namespace gpu {

namespace {

// Transform feedback takes lists only; strips and fans are captured as the
// lists they draw.
GLenum StreamOutCaptureMode(uint32_t type)
{
    switch (type) {
    case PT_POINTLIST: return GL_POINTS;
    case PT_LINELIST:
    case PT_LINESTRIP: return GL_LINES;
    default: return GL_TRIANGLES;
    }
}

uint32_t StreamOutVerticesPerPrimitive(uint32_t type)
{
    switch (type) {
    case PT_POINTLIST: return 1;
    case PT_LINELIST:
    case PT_LINESTRIP: return 2;
    default: return 3;
    }
}

GLenum StreamOutDrawMode(uint32_t type)
{
    switch (type) {
    case PT_POINTLIST: return GL_POINTS;
    case PT_LINELIST: return GL_LINES;
    case PT_LINESTRIP: return GL_LINE_STRIP;
    case PT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
    case PT_TRIANGLEFAN: return GL_TRIANGLE_FAN;
    default: return GL_TRIANGLES;
    }
}

} // namespace

void Device::SetStreamOutTarget(Buffer* pBuffer, uint32_t offset)
{
    m_pStreamOut = pBuffer;
    m_streamOutOffset = offset;
}

bool Device::BeginCapture(uint32_t type)
{
    if (!m_pStreamOut || !m_captureStride)
        return false;
    const uint32_t size = m_pStreamOut->GetSize();
    const uint32_t start = m_streamOutOffset == kStreamOutAppend ? m_pStreamOut->GetStreamOutBytes()
                                                                 : std::min(m_streamOutOffset, size);
    // A full buffer takes nothing more; the draw still shows.
    if (size - start < m_captureStride * StreamOutVerticesPerPrimitive(type)) {
        m_streamOutOffset = kStreamOutAppend;
        m_pStreamOut->SetStreamOutBytes(start);
        return false;
    }
    if (!m_captureQuery)
        glGenQueries(1, &m_captureQuery);
    glBindBufferRange(GL_TRANSFORM_FEEDBACK_BUFFER, 0, m_pStreamOut->GetGlName(), GLintptr(start),
                      GLsizeiptr(size - start));
    glBeginQuery(GL_TRANSFORM_FEEDBACK_PRIMITIVES_WRITTEN, m_captureQuery);
    glBeginTransformFeedback(StreamOutCaptureMode(type));
    m_captureStart = start;
    return true;
}

void Device::EndCapture(uint32_t type)
{
    glEndTransformFeedback();
    glEndQuery(GL_TRANSFORM_FEEDBACK_PRIMITIVES_WRITTEN);
    glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, 0);
    GLuint primitives = 0;
    glGetQueryObjectuiv(m_captureQuery, GL_QUERY_RESULT, &primitives);
    m_pStreamOut->SetStreamOutBytes(m_captureStart + primitives * StreamOutVerticesPerPrimitive(type) * m_captureStride);
    m_pStreamOut->MarkGpuWritten();
    // The next capture continues where this one ended, as Direct3D 10 does.
    m_streamOutOffset = kStreamOutAppend;
}

void Device::DrawAuto(uint32_t type)
{
    const Stream& stream = m_streams[0];
    if (!stream.pBuffer || !stream.stride || stream.pBuffer == m_pStreamOut)
        return;
    const uint32_t filled = stream.pBuffer->GetStreamOutBytes();
    const uint32_t vertices = filled > stream.offset ? (filled - stream.offset) / stream.stride : 0;
    if (!vertices)
        return;
    BindFramebuffer();
    ApplyVertexState();
    const bool bCapture = BeginCapture(type);
    glDrawArrays(StreamOutDrawMode(type), 0, GLsizei(vertices));
    if (bCapture)
        EndCapture(type);
    MarkTargetsWritten();
}

} // namespace gpu
