#pragma once
// The context of one transfer of physics-model records, in one of five modes,
// and the transfer of each value kind. Binary reads never leave the payload
// they were given: a damaged record marks the archive and is not used.

#include "core/StringA.h"
#include "core/Vector.h"

#include <pugixml.hpp>

#include <cstdint>
#include <vector>

namespace PVQ {

class Serializable;

enum ArchiveMode : uint32_t {
    ReadBinary = 0,
    WriteBinary = 1,
    ReadXml = 2,
    WriteXml = 3,
    MeasureBinary = 4,
};

struct Quat {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;
    friend bool operator==(const Quat&, const Quat&) = default;
};

struct Mat33 {
    float m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    friend bool operator==(const Mat33&, const Mat33&) = default;
};

// The payload being read: its bytes, begin to end.
struct RecordCursor {
    const uint8_t* pRead = nullptr;
    const uint8_t* pReadEnd = nullptr;
};

class Archive {
public:
    Archive(ArchiveMode mode) : m_mode(mode) {}

    ArchiveMode Mode() const { return m_mode; }
    bool IsReading() const { return m_mode == ReadBinary || m_mode == ReadXml; }

    pugi::xml_node m_element;
    // Read mode: the file a refused number is said to come from.
    const char* m_pszSource = "";
    RecordCursor* m_pCursor = nullptr;
    uint32_t m_dwMeasured = 0;
    // Write mode: the whole output, sized by the measure pass.
    std::vector<uint8_t>* m_pOutput = nullptr;
    // Read mode: set when a record is damaged; the caller refuses the read.
    bool m_bDamaged = false;

    // Binary primitives, used by the transfers.
    // The payload of the first record with the key inside the cursor, or false.
    bool FindRecord(uint32_t dwKey, const uint8_t*& pBegin, const uint8_t*& pEnd);
    // Appends a record header with the key; returns its offset. Writing is
    // strictly sequential, so a record's size is known when it ends.
    size_t BeginRecord(uint32_t dwKey);
    void AppendBytes(const void* p, size_t n);
    void EndRecord(size_t nHeader);
    size_t m_nWritePos = 0;

private:
    ArchiveMode m_mode;
};

uint32_t FieldKey(const char* pszName);

void TransferInt(Archive& ar, int32_t& v, const char* pszName);
void TransferUInt(Archive& ar, uint32_t& v, const char* pszName);
void TransferFloat(Archive& ar, float& v, const char* pszName);
void TransferString(Archive& ar, StringA& v, const char* pszName);
void TransferVec3(Archive& ar, float3& v, const char* pszName);
void TransferQuat(Archive& ar, Quat& v, const char* pszName);
void TransferMat33(Archive& ar, Mat33& v, const char* pszName);
void TransferVec3Array(Archive& ar, std::vector<float3>& v, const char* pszName);
void TransferUIntArray(Archive& ar, std::vector<uint32_t>& v, const char* pszName);
void TransferByteArray(Archive& ar, std::vector<uint8_t>& v, const char* pszName);
void TransferObject(Archive& ar, Serializable& v, const char* pszName);

// Record arrays: one element record per element, each under the array's key.
// The element access goes through callbacks so one routine serves every type.
struct RecordArrayAccess {
    void* pArray;
    size_t (*size)(void* pArray);
    void (*resize)(void* pArray, size_t n);
    Serializable& (*at)(void* pArray, size_t i);
};
void TransferRecordArray(Archive& ar, const RecordArrayAccess& access, const char* pszName);

template <class T>
void TransferRecordArray(Archive& ar, std::vector<T>& v, const char* pszName)
{
    const RecordArrayAccess access{
        &v,
        [](void* p) { return static_cast<std::vector<T>*>(p)->size(); },
        [](void* p, size_t n) { static_cast<std::vector<T>*>(p)->resize(n); },
        [](void* p, size_t i) -> Serializable& { return (*static_cast<std::vector<T>*>(p))[i]; },
    };
    TransferRecordArray(ar, access, pszName);
}

} // namespace PVQ
