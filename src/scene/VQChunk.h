#pragma once
// The typed field transfers of the chunk format. Each finds (reading), writes
// or measures one field chunk according to the archive's mode. Reading checks
// every length against the chunk's payload and fails the archive on a short
// value, a string without its NUL or a count the payload cannot hold.

#include "scene/VQArchive.h"
#include "scene/VQStruct.h"

#include "core/AABB.h"
#include "core/Array.h"
#include "core/Matrix.h"
#include "core/StringA.h"
#include "core/Vector.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

class VQChunk {
public:
    // Any 32-bit value: integers, flag words and floats alike.
    template <class T>
    static void TransferDword(uint16_t wTag, T& value, VQArchive& ar)
    {
        static_assert(sizeof(T) == 4 && std::is_trivially_copyable_v<T>);
        TransferBytes(wTag, &value, sizeof(T), ar);
    }
    static void TransferWord(uint16_t& value, VQArchive& ar) { TransferBytes(1, &value, sizeof value, ar); }
    static void TransferFloat2(uint16_t wTag, float2& value, VQArchive& ar) { TransferBytes(wTag, &value, 8, ar); }
    static void TransferFloat3(uint16_t wTag, float3& value, VQArchive& ar) { TransferBytes(wTag, &value, 12, ar); }
    static void TransferFloat4(uint16_t wTag, float4& value, VQArchive& ar) { TransferBytes(wTag, &value, 16, ar); }
    static void TransferBox(AABB& value, VQArchive& ar) { TransferBytes(1, &value, sizeof value, ar); }
    static void TransferMatrix(float4x4& value, VQArchive& ar) { TransferBytes(2, &value, sizeof value, ar); }

    static void TransferString(uint16_t wTag, StringA& value, VQArchive& ar);
    static void TransferStruct(uint16_t wTag, VQStruct& value, VQArchive& ar);
    static void TransferStringArray(uint16_t wTag, ARRAY<StringA>& value, VQArchive& ar);

    // Elements copied byte for byte; reading a count of 0 leaves the array.
    template <class T>
    static void TransferArray(uint16_t wTag, ARRAY<T>& value, VQArchive& ar);
    // One child chunk per element, tagged with the array's tag.
    template <class T>
    static void TransferRecordArray(uint16_t wTag, ARRAY<T>& value, VQArchive& ar);

    // The payload of a field chunk for reading, or false when absent.
    static bool FindField(uint16_t wTag, VQArchive& ar, VQChunkCursor& out);
    // Writes one chunk of up to two byte runs; fails the archive when the
    // output has no room.
    static void WriteField(uint16_t wTag, VQArchive& ar, const void* pFirst, uint32_t nFirst,
                           const void* pSecond = nullptr, uint64_t nSecond = 0);

private:
    static void TransferBytes(uint16_t wTag, void* pValue, uint32_t nSize, VQArchive& ar);
    // Reads the 32-bit count of an array chunk; fails when the payload holds
    // fewer than nMinBytes per element after it.
    static bool ReadCount(const VQChunkCursor& chunk, uint32_t nMinBytes, VQArchive& ar, uint32_t& dwCount);
    // Runs one nested record's transfer on a chunk, within the depth limit.
    static void TransferNested(VQStruct& value, VQChunkCursor& chunk, VQArchive& ar);
    static uint32_t MeasureNested(VQStruct& value, VQArchive& ar);
};

template <class T>
void VQChunk::TransferArray(uint16_t wTag, ARRAY<T>& value, VQArchive& ar)
{
    static_assert(std::is_trivially_copyable_v<T>);
    const uint32_t dwCount = value.GetSize();
    switch (ar.GetMode()) {
    case VQArchive::Read: {
        VQChunkCursor chunk;
        uint32_t dwRead = 0;
        if (!FindField(wTag, ar, chunk) || !ReadCount(chunk, sizeof(T), ar, dwRead) || dwRead == 0)
            return;
        value.SetSize(dwRead, true);
        std::memcpy(static_cast<void*>(value.GetData()), chunk.GetPayload() + 4, size_t(dwRead) * sizeof(T));
        return;
    }
    case VQArchive::Write:
        WriteField(wTag, ar, &dwCount, 4, value.GetData(), uint64_t(dwCount) * sizeof(T));
        return;
    default:
        ar.AddSize(10 + uint64_t(dwCount) * sizeof(T));
        return;
    }
}

template <class T>
void VQChunk::TransferRecordArray(uint16_t wTag, ARRAY<T>& value, VQArchive& ar)
{
    static_assert(std::is_base_of_v<VQStruct, T>);
    switch (ar.GetMode()) {
    case VQArchive::Read: {
        VQChunkCursor chunk;
        uint32_t dwRead = 0;
        if (!FindField(wTag, ar, chunk) || !ReadCount(chunk, VQChunkCursor::kHeaderSize, ar, dwRead))
            return;
        value.SetSize(dwRead, true);
        chunk.SetPosition(chunk.GetPayload() + 4);
        for (uint32_t i = 0; i < dwRead && !ar.Failed(); ++i) {
            VQChunkCursor element;
            if (!chunk.NextChild(element)) {
                // Fewer elements than the count, or one overrunning.
                ar.Fail(chunk.GetStart(), chunk.Overran()
                                              ? FormatString("holds record %u past its end", i)
                                              : FormatString("holds %u of its %u records", i, dwRead));
                return;
            }
            TransferNested(value[i], element, ar);
        }
        return;
    }
    case VQArchive::Write: {
        if (ar.Failed() || !ar.HasRoom(10)) {
            ar.Fail();
            return;
        }
        VQChunkCursor chunk;
        chunk.BeginChunk(ar.GetCursor()->GetPosition(), wTag);
        VQChunkCursor::WriteDword(chunk.GetPayload(), value.GetSize());
        chunk.AddLength(4);
        VQArchive arArray = ar.Nested(&chunk);
        for (uint32_t i = 0; i < value.GetSize() && !ar.Failed(); ++i) {
            if (!arArray.HasRoom(VQChunkCursor::kHeaderSize)) {
                ar.Fail();
                return;
            }
            VQChunkCursor element;
            element.BeginChunk(chunk.GetPosition(), wTag);
            TransferNested(value[i], element, ar);
            chunk.AddLength(element.GetLength() + VQChunkCursor::kHeaderSize);
        }
        ar.GetCursor()->AddLength(chunk.GetLength() + VQChunkCursor::kHeaderSize);
        return;
    }
    default: {
        uint64_t total = 10;
        for (uint32_t i = 0; i < value.GetSize(); ++i)
            total += VQChunkCursor::kHeaderSize + MeasureNested(value[i], ar);
        ar.AddSize(total);
        return;
    }
    }
}
