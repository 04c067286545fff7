/*
 * Runs one set of field functions for binary reading, writing and measuring and for XML reading
 * and writing, so a record describes its fields once in Serialize. A binary field is a header with
 * the hashed name and payload size, followed by the payload. Reading searches the current payload
 * by key, so field order is free and a missing field keeps its value. Nested records narrow the
 * archive to their own payload or XML element and restore the outer one afterwards. Malformed
 * binary data sets m_bDamaged and the transfer goes on.
 */
#include "physics/PVQArchive.h"

#include "core/XmlDocument.h"
#include "edax/FieldName.h"
#include "physics/PVQRecords.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>

namespace PVQ {

namespace {

// Four bytes of key, then four bytes of payload size; the size does not count the header.
constexpr size_t kPvqHeaderSize = 8;

uint32_t ReadWordAt(const uint8_t* p)
{
    uint32_t v = 0;
    // Copied instead of dereferenced because records are not padded: after a string of odd length
    // the next word is unaligned.
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The payload of a field's record, checked to hold at least n bytes.
bool FindSized(Archive& ar, const char* pszName, size_t n, const uint8_t*& pBegin, const uint8_t*& pEnd)
{
    if (!ar.FindRecord(FieldKey(pszName), pBegin, pEnd))
        return false;
    // Only a payload that is too short is damage; surplus bytes at the end are ignored.
    if (size_t(pEnd - pBegin) < n) {
        ar.m_bDamaged = true;
        return false;
    }
    return true;
}

// The count of an array field and its payload, checked: n elements of at
// least the given size must fit after the count.
bool FindCount(Archive& ar, const char* pszName, size_t nElement, uint32_t& n, const uint8_t*& pBegin,
               const uint8_t*& pEnd)
{
    if (!FindSized(ar, pszName, 4, pBegin, pEnd))
        return false;
    n = ReadWordAt(pBegin);
    // The product is taken in 64 bits: a count of 0x40000000 with 12-byte elements would wrap to 0
    // in 32 bits and pass. The subtraction cannot wrap, since FindSized has already ensured the 4
    // bytes of the count.
    if (uint64_t(n) * nElement > uint64_t(pEnd - pBegin - 4)) {
        ar.m_bDamaged = true;
        return false;
    }
    return true;
}

// Scalars: fixed-size payloads.
template <class T>
void TransferPod(Archive& ar, T& v, const char* pszName)
{
    switch (ar.Mode()) {
    case ReadBinary: {
        const uint8_t *pBegin = nullptr, *pEnd = nullptr;
        if (FindSized(ar, pszName, sizeof(T), pBegin, pEnd))
            std::memcpy(&v, pBegin, sizeof(T));
        break;
    }
    case WriteBinary: {
        const size_t nHeader = ar.BeginRecord(FieldKey(pszName));
        ar.AppendBytes(&v, sizeof(T));
        ar.EndRecord(nHeader);
        break;
    }
    case MeasureBinary:
        // Has to match what WriteBinary appends: 12 bytes for a float, 8 of header and 4 of value.
        ar.m_dwMeasured += uint32_t(kPvqHeaderSize + sizeof(T));
        break;
    default:
        break;
    }
}

// Numbers as text: the "C" locale whatever the process locale, floats with
// six significant digits as a text stream writes them.
void AppendNumber(std::string& s, float v)
{
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6);
    // to_chars writes no terminating zero, so the end comes from r.ptr.
    s.append(buf, r.ptr);
}

void AppendNumber(std::string& s, uint32_t v)
{
    char buf[16];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    s.append(buf, r.ptr);
}

void AppendNumber(std::string& s, int32_t v)
{
    char buf[16];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    s.append(buf, r.ptr);
}

// The whitespace-separated numbers of an element's text, each through the
// checked reader of data files. A word it refuses is said with the file, the
// field and the component, and ends the reading: the caller keeps the
// field's whole value.
class NumberReader {
public:
    // Keeps the archive reference and the text pointers without copying, so both must outlive the
    // reader.
    NumberReader(const Archive& ar, const char* pszField, const char* pszText)
        : m_ar(ar), m_pszField(pszField), m_p(pszText), m_pEnd(pszText + std::strlen(pszText))
    {
    }

    // False at the end of the text and for a refused word.
    template <class T>
    bool Next(T& v, const char* pszPart = nullptr)
    {
        while (m_p < m_pEnd && IsBlank(*m_p))
            ++m_p;
        // After a refusal each further call fails too, which lets callers loop on the result and
        // ask Refused afterwards.
        if (m_p >= m_pEnd || m_bRefused)
            return false;
        const char* pWord = m_p;
        while (m_p < m_pEnd && !IsBlank(*m_p))
            ++m_p;
        // ParseNumber gets a terminated copy of the single word. The copy holds 63 characters; a
        // longer word is cut here for the report only and is never parsed.
        char szWord[64];
        const size_t n = std::min(size_t(m_p - pWord), sizeof szWord - 1);
        std::memcpy(szWord, pWord, n);
        szWord[n] = 0;
        // A word too long for any number is refused as it stands.
        const NumberFault eFault = size_t(m_p - pWord) < sizeof szWord ? ParseNumber(szWord, v)
                                                                         : NumberFault::NotANumber;
        if (eFault == NumberFault::None)
            return true;
        m_bRefused = true;
        ReportRefusedNumber(m_ar.m_pszSource, szWord, NumberField{m_pszField, pszPart}, eFault, double(v));
        return false;
    }
    bool Refused() const { return m_bRefused; }

private:
    static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

    const Archive& m_ar;
    const char* m_pszField;
    const char* m_p;
    const char* m_pEnd;
    bool m_bRefused = false;
};

// A number that is the whole text, through the checked reader; a refusal is
// said and leaves the value as it was.
template <class T>
bool ReadWholeText(const Archive& ar, const char* pszText, const char* pszField, const char* pszPart, T& v)
{
    const NumberFault eFault = ParseNumber(pszText, v);
    if (eFault == NumberFault::None)
        return true;
    ReportRefusedNumber(ar.m_pszSource, pszText, NumberField{pszField, pszPart}, eFault, double(v));
    return false;
}

// The name of a component of a vector, quaternion or 3x3 matrix, for a refusal.
const char* ComponentName(size_t nCount, size_t i)
{
    static constexpr const char* kVector[4] = {"x", "y", "z", "w"};
    static constexpr const char* kMatrix[9] = {"m00", "m01", "m02", "m10", "m11", "m12", "m20", "m21", "m22"};
    // Apart from the 9 of a matrix, the index must stay below 4; the callers pass 3, 4 or 9
    // components.
    return nCount == 9 ? kMatrix[i] : kVector[i];
}

// The element of a field to read: present and with content.
pugi::xml_node ReadElement(const Archive& ar, const char* pszName)
{
    pugi::xml_node node = ar.m_element.child(pszName);
    // An empty element without attributes counts as absent, so the field keeps its value instead
    // of having an empty text refused.
    if (!node || (!node.first_child() && node.attributes_begin() == node.attributes_end()))
        return {};
    return node;
}

template <class T>
void TransferNumber(Archive& ar, T& v, const char* pszName)
{
    if (ar.Mode() == ReadXml) {
        if (pugi::xml_node node = ReadElement(ar, pszName)) {
            ReadWholeText(ar, node.child_value(), pszName, nullptr, v);
        }
    } else if (ar.Mode() == WriteXml) {
        std::string s;
        AppendNumber(s, v);
        ar.m_element.append_child(pszName).text().set(s.c_str());
    } else {
        // The modes other than XML share the fixed-size form.
        TransferPod(ar, v, pszName);
    }
}

// n floats as one value: vectors, quaternions, matrices.
void TransferFloats(Archive& ar, float* pValues, size_t n, const char* pszName)
{
    switch (ar.Mode()) {
    case ReadBinary: {
        const uint8_t *pBegin = nullptr, *pEnd = nullptr;
        if (FindSized(ar, pszName, n * sizeof(float), pBegin, pEnd))
            std::memcpy(pValues, pBegin, n * sizeof(float));
        break;
    }
    case WriteBinary: {
        const size_t nHeader = ar.BeginRecord(FieldKey(pszName));
        ar.AppendBytes(pValues, n * sizeof(float));
        ar.EndRecord(nHeader);
        break;
    }
    case MeasureBinary:
        ar.m_dwMeasured += uint32_t(kPvqHeaderSize + n * sizeof(float));
        break;
    case ReadXml:
        if (pugi::xml_node node = ReadElement(ar, pszName)) {
            NumberReader reader(ar, pszName, node.child_value());
            // The numbers are parsed into a copy so that the field changes as a whole or not at
            // all: "1 2" for a vector leaves it untouched. Nine is the largest n the copy can
            // hold.
            float parsed[9] = {};
            // Starting from the current values makes a refusal report the value the component
            // keeps.
            std::memcpy(parsed, pValues, n * sizeof(float));
            size_t got = 0;
            while (got < n && reader.Next(parsed[got], ComponentName(n, got)))
                ++got;
            if (got == n)
                std::memcpy(pValues, parsed, n * sizeof(float));
        }
        break;
    case WriteXml: {
        std::string s;
        for (size_t i = 0; i < n; ++i) {
            if (i)
                s += ' ';
            AppendNumber(s, pValues[i]);
        }
        ar.m_element.append_child(pszName).text().set(s.c_str());
        break;
    }
    }
}

// Arrays of fixed-size values: a count, then the values.
template <class T, size_t kComponents, class C>
void TransferValueArray(Archive& ar, std::vector<T>& v, const char* pszName, bool bXml)
{
    switch (ar.Mode()) {
    case ReadBinary: {
        const uint8_t *pBegin = nullptr, *pEnd = nullptr;
        uint32_t n = 0;
        // A missing, damaged or zero-length array leaves v as it was.
        if (!FindCount(ar, pszName, sizeof(T), n, pBegin, pEnd) || n == 0)
            break;
        v.resize(n);
        std::memcpy(v.data(), pBegin + 4, size_t(n) * sizeof(T));
        break;
    }
    case WriteBinary: {
        const size_t nHeader = ar.BeginRecord(FieldKey(pszName));
        const uint32_t n = uint32_t(v.size());
        ar.AppendBytes(&n, 4);
        ar.AppendBytes(v.data(), v.size() * sizeof(T));
        ar.EndRecord(nHeader);
        break;
    }
    case MeasureBinary:
        ar.m_dwMeasured += uint32_t(kPvqHeaderSize + 4 + v.size() * sizeof(T));
        break;
    case ReadXml: {
        if (!bXml)
            break;
        pugi::xml_node node = ar.m_element.child(pszName);
        if (!node)
            break;
        uint32_t n = 0;
        // The attribute counts elements, not numbers. Without it n stays 0 and the array is left
        // alone.
        if (pugi::xml_attribute size = node.attribute("size"); size && !ReadWholeText(ar, size.value(), pszName, "size", n))
            break;
        if (n == 0)
            break;
        // Never more elements than the text holds, whatever the size says.
        NumberReader reader(ar, pszName, node.child_value());
        std::vector<T> parsed;
        for (uint32_t i = 0; i < n; ++i) {
            C c[kComponents] = {};
            size_t got = 0;
            while (got < kComponents && reader.Next(c[got]))
                ++got;
            // An incomplete last element is dropped: seven numbers with a size of 3 give two
            // vectors.
            if (got < kComponents)
                break;
            T value;
            // A byte copy, so the components must lie in T in order and without padding, as three
            // floats do in float3.
            std::memcpy(&value, c, sizeof(T));
            parsed.push_back(value);
        }
        // One refused word discards everything parsed, whereas a text that merely ends early still
        // replaces the array with its complete elements.
        if (!reader.Refused())
            v = std::move(parsed);
        break;
    }
    case WriteXml: {
        // An empty array writes no element, which on reading leaves the target's contents alone.
        if (!bXml || v.empty())
            break;
        std::string s;
        for (const T& value : v) {
            C c[kComponents];
            std::memcpy(c, &value, sizeof(T));
            for (size_t i = 0; i < kComponents; ++i) {
                AppendNumber(s, c[i]);
                s += ' ';
            }
        }
        pugi::xml_node node = ar.m_element.append_child(pszName);
        node.append_attribute("size").set_value(unsigned(v.size()));
        node.text().set(s.c_str());
        break;
    }
    }
}

} // namespace

// Keys use the lower 31 bits of the hash. Writing and lookup both go through here, so a renamed
// field no longer matches stored data.
uint32_t FieldKey(const char* pszName) { return APHash(pszName) & 0x7FFFFFFFu; }

bool Archive::FindRecord(uint32_t dwKey, const uint8_t*& pBegin, const uint8_t*& pEnd)
{
    if (!m_pCursor)
        return false;
    // Each search starts at the beginning of the payload and leaves the cursor where it is.
    // Records with other keys are stepped over by their size, and the first of several equal keys
    // wins.
    const uint8_t* p = m_pCursor->pRead;
    const uint8_t* pLimit = m_pCursor->pReadEnd;
    while (p < pLimit) {
        if (size_t(pLimit - p) < kPvqHeaderSize) {
            m_bDamaged = true;
            return false;
        }
        const uint32_t dwRecordKey = ReadWordAt(p);
        const uint32_t dwSize = ReadWordAt(p + 4);
        // Compares with the bytes left instead of advancing p first, so a huge size cannot carry
        // the pointer past the end. With 20 bytes left, a size up to 12 is accepted.
        if (dwSize > size_t(pLimit - p) - kPvqHeaderSize) {
            m_bDamaged = true;
            return false;
        }
        if (dwRecordKey == dwKey) {
            pBegin = p + kPvqHeaderSize;
            pEnd = pBegin + dwSize;
            return true;
        }
        p += kPvqHeaderSize + dwSize;
    }
    return false;
}

size_t Archive::BeginRecord(uint32_t dwKey)
{
    // An offset is returned rather than a pointer because appending can move the output's storage.
    // The size stays 0 until EndRecord fills it in.
    const size_t nHeader = m_nWritePos;
    const uint32_t header[2] = {dwKey, 0};
    AppendBytes(header, sizeof header);
    return nHeader;
}

void Archive::AppendBytes(const void* p, size_t n)
{
    if (!m_pOutput || n == 0)
        return;
    // Grows only when the write would pass the end, so an output sized beforehand is filled in
    // place.
    if (m_pOutput->size() < m_nWritePos + n)
        m_pOutput->resize(m_nWritePos + n);
    std::memcpy(m_pOutput->data() + m_nWritePos, p, n);
    m_nWritePos += n;
}

void Archive::EndRecord(size_t nHeader)
{
    if (!m_pOutput)
        return;
    // Everything appended since the header counts, nested records and their headers included. An
    // object holding one float gets a size of 12, so inner records must be ended before the outer
    // one.
    const uint32_t dwSize = uint32_t(m_nWritePos - nHeader - kPvqHeaderSize);
    std::memcpy(m_pOutput->data() + nHeader + 4, &dwSize, sizeof dwSize);
}

void TransferInt(Archive& ar, int32_t& v, const char* pszName) { TransferNumber(ar, v, pszName); }
void TransferUInt(Archive& ar, uint32_t& v, const char* pszName) { TransferNumber(ar, v, pszName); }
void TransferFloat(Archive& ar, float& v, const char* pszName) { TransferNumber(ar, v, pszName); }

void TransferString(Archive& ar, StringA& v, const char* pszName)
{
    switch (ar.Mode()) {
    case ReadBinary: {
        const uint8_t *pBegin = nullptr, *pEnd = nullptr;
        if (!ar.FindRecord(FieldKey(pszName), pBegin, pEnd))
            break;
        // The terminator has to lie inside the payload; otherwise building the string would read
        // on into whatever follows the record.
        const void* pZero = std::memchr(pBegin, 0, size_t(pEnd - pBegin));
        if (!pZero) {
            ar.m_bDamaged = true;
            break;
        }
        v = StringA(reinterpret_cast<const char*>(pBegin));
        break;
    }
    case WriteBinary: {
        const size_t nHeader = ar.BeginRecord(FieldKey(pszName));
        // The extra byte is the terminating zero that the reading side insists on.
        ar.AppendBytes(v.c_str(), v.GetLength() + 1);
        ar.EndRecord(nHeader);
        break;
    }
    case MeasureBinary:
        ar.m_dwMeasured += uint32_t(kPvqHeaderSize + v.GetLength() + 1);
        break;
    case ReadXml:
        // An empty element keeps the old string, so an empty text does not clear a value that is
        // already set.
        if (pugi::xml_node node = ar.m_element.child(pszName); node && node.first_child())
            v = StringA(node.child_value());
        break;
    case WriteXml:
        ar.m_element.append_child(pszName).text().set(v.c_str());
        break;
    }
}

// These three pass the address of the first component and rely on the rest following it directly
// in memory.
void TransferVec3(Archive& ar, float3& v, const char* pszName) { TransferFloats(ar, &v.x, 3, pszName); }
void TransferQuat(Archive& ar, Quat& v, const char* pszName) { TransferFloats(ar, &v.x, 4, pszName); }
void TransferMat33(Archive& ar, Mat33& v, const char* pszName) { TransferFloats(ar, &v.m[0][0], 9, pszName); }

void TransferVec3Array(Archive& ar, std::vector<float3>& v, const char* pszName)
{
    TransferValueArray<float3, 3, float>(ar, v, pszName, true);
}

void TransferUIntArray(Archive& ar, std::vector<uint32_t>& v, const char* pszName)
{
    TransferValueArray<uint32_t, 1, uint32_t>(ar, v, pszName, true);
}

// Byte arrays carry cooked data, which only the binary form holds.
void TransferByteArray(Archive& ar, std::vector<uint8_t>& v, const char* pszName)
{
    TransferValueArray<uint8_t, 1, uint32_t>(ar, v, pszName, false);
}

namespace {

// Runs the record's own transfer on a nested payload or element.
void TransferNested(Archive& ar, Serializable& v, const uint8_t* pBegin, const uint8_t* pEnd)
{
    // Lookups inside v see only its own payload, so an inner field may share a name with an outer
    // one. The cursor lives on this stack frame, so the outer one must be back before returning.
    RecordCursor cursor{pBegin, pEnd};
    RecordCursor* pOuter = ar.m_pCursor;
    ar.m_pCursor = &cursor;
    v.Serialize(ar);
    ar.m_pCursor = pOuter;
}

void TransferNestedXml(Archive& ar, Serializable& v, pugi::xml_node node)
{
    pugi::xml_node outer = ar.m_element;
    ar.m_element = node;
    v.Serialize(ar);
    ar.m_element = outer;
}

} // namespace

void TransferObject(Archive& ar, Serializable& v, const char* pszName)
{
    switch (ar.Mode()) {
    case ReadBinary: {
        const uint8_t *pBegin = nullptr, *pEnd = nullptr;
        if (ar.FindRecord(FieldKey(pszName), pBegin, pEnd))
            TransferNested(ar, v, pBegin, pEnd);
        break;
    }
    case WriteBinary: {
        const size_t nHeader = ar.BeginRecord(FieldKey(pszName));
        // The object's fields land directly after its header as ordinary records; EndRecord then
        // covers them all.
        v.Serialize(ar);
        ar.EndRecord(nHeader);
        break;
    }
    case MeasureBinary:
        // Adds the header alone; the fields add their own sizes while Serialize runs in the same
        // mode.
        ar.m_dwMeasured += uint32_t(kPvqHeaderSize);
        v.Serialize(ar);
        break;
    case ReadXml:
        // An element that is present but empty still runs Serialize, whose fields then find
        // nothing and keep their values.
        if (pugi::xml_node node = ar.m_element.child(pszName))
            TransferNestedXml(ar, v, node);
        break;
    case WriteXml:
        TransferNestedXml(ar, v, ar.m_element.append_child(pszName));
        break;
    }
}

void TransferRecordArray(Archive& ar, const RecordArrayAccess& access, const char* pszName)
{
    const uint32_t dwKey = FieldKey(pszName);
    switch (ar.Mode()) {
    case ReadBinary: {
        const uint8_t *pBegin = nullptr, *pEnd = nullptr;
        uint32_t n = 0;
        // Every element is a record of at least a header.
        if (!FindCount(ar, pszName, kPvqHeaderSize, n, pBegin, pEnd))
            break;
        // The array takes the stored count at once, 0 included. If damage ends the loop early, the
        // remaining elements stay as the resize left them.
        access.resize(access.pArray, n);
        const uint8_t* p = pBegin + 4;
        for (uint32_t i = 0; i < n; ++i) {
            // FindCount only proved room for one bare header per element. Earlier payloads may
            // have used that room, so header and size are checked again for each one.
            if (size_t(pEnd - p) < kPvqHeaderSize) {
                ar.m_bDamaged = true;
                break;
            }
            const uint32_t dwSize = ReadWordAt(p + 4);
            if (dwSize > size_t(pEnd - p) - kPvqHeaderSize) {
                ar.m_bDamaged = true;
                break;
            }
            // Elements are taken by position; their own key is not compared.
            TransferNested(ar, access.at(access.pArray, i), p + kPvqHeaderSize, p + kPvqHeaderSize + dwSize);
            p += kPvqHeaderSize + dwSize;
        }
        break;
    }
    case WriteBinary: {
        const size_t nHeader = ar.BeginRecord(dwKey);
        // The payload is the count followed by one record per element, each under the array's own
        // key. Two elements of one float each take 8 + 4 + 2 * (8 + 12) = 52 bytes in all.
        const uint32_t n = uint32_t(access.size(access.pArray));
        ar.AppendBytes(&n, 4);
        for (uint32_t i = 0; i < n; ++i) {
            const size_t nElement = ar.BeginRecord(dwKey);
            access.at(access.pArray, i).Serialize(ar);
            ar.EndRecord(nElement);
        }
        ar.EndRecord(nHeader);
        break;
    }
    case MeasureBinary: {
        ar.m_dwMeasured += uint32_t(kPvqHeaderSize + 4);
        const size_t n = access.size(access.pArray);
        for (size_t i = 0; i < n; ++i) {
            ar.m_dwMeasured += uint32_t(kPvqHeaderSize);
            access.at(access.pArray, i).Serialize(ar);
        }
        break;
    }
    case ReadXml: {
        // XML has no count: each sibling of this name is one element, added behind those the array
        // already holds.
        size_t n = access.size(access.pArray);
        for (pugi::xml_node node = ar.m_element.child(pszName); node; node = node.next_sibling(pszName)) {
            access.resize(access.pArray, n + 1);
            // The element is fetched after the resize, because growing the array may move its
            // storage.
            TransferNestedXml(ar, access.at(access.pArray, n), node);
            ++n;
        }
        break;
    }
    case WriteXml: {
        const size_t n = access.size(access.pArray);
        for (size_t i = 0; i < n; ++i)
            TransferNestedXml(ar, access.at(access.pArray, i), ar.m_element.append_child(pszName));
        break;
    }
    }
}

} // namespace PVQ
