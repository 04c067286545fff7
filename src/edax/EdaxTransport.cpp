/*
 * Moves single record fields between memory, an XML document and the editor. A transport overload
 * picks a Traits or Item struct for its type and hands it to a shared template, which runs inside
 * edaxdetail::Guarded, does the document part first and calls EditField last, so the editor sees
 * the value just read. The document cursor in the archive is the shared state: a read enters the
 * field's element and must come back to the parent before the next field. Anything thrown on the
 * way ends in FieldGuard::Fail, which puts cursor, owner and tree item back and logs the field.
 */
#include "edax/EdaxTransport.h"

#include "core/Logger.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace {

constexpr const char* kEdaxTransportLog = "edax\\transport";

// ---- Scalar types: how each is written, read and reset ---------------------

// Numbers go through the document's checked reader, which logs a refusal
// and leaves the field as it was.
struct TextTraits {
    // In these Traits structs IsEmpty decides what is left out on writing and Reset supplies what
    // a missing element means on reading. For types other than text the two must agree: Reset has
    // to produce a value IsEmpty accepts, or a field left out would come back changed.
    static bool IsEmpty(const StringA& s) { return s.IsEmpty(); }
    static void Write(XmlDocument& doc, const char* pszName, const StringA& s) { doc.WriteText(pszName, s.c_str()); }
    static void Read(const XmlDocument& doc, StringA& s, const NumberField&) { s = doc.GetText(); }
    static void Reset(StringA&) {}   // texts keep their value when missing
};

struct FloatTraits {
    // Negative zero compares equal to 0 and is left out as well, so it reads back as plain zero. A
    // NaN does not compare equal and is written.
    static bool IsEmpty(float f) { return f == 0.0f; }
    static void Write(XmlDocument& doc, const char* pszName, float f) { doc.WriteFloat(pszName, f); }
    static void Read(const XmlDocument& doc, float& f, const NumberField& field) { doc.GetNumber(f, field); }
    static void Reset(float& f) { f = 0.0f; }
};

// A word of bits is written as a signed number, its values of 2^31 and
// above negative, and reads them back; any other unsigned field is written
// as it is, so that it reads back without passing a negative.
struct DwordTraits {
    static bool IsEmpty(uint32_t dw) { return dw == 0; }
    static void Write(XmlDocument& doc, const char* pszName, uint32_t dw, bool bBits)
    {
        // With bBits 0xFFFFFFFF is written as -1 and 0x80000000 as -2147483648; without it
        // 0xFFFFFFFF is written as 4294967295. The reader is given the same bBits through
        // NumberField, so both sides must be told the same thing about a field.
        if (bBits)
            doc.WriteInt(pszName, static_cast<int>(dw));
        else if (!doc.GetCursor().empty())
            doc.GetCursor().append_child(pszName).append_attribute("val").set_value(dw);
    }
    static void Read(const XmlDocument& doc, uint32_t& dw, const NumberField& field) { doc.GetNumber(dw, field); }
    static void Reset(uint32_t& dw) { dw = 0; }
};

struct IntTraits {
    static bool IsEmpty(int n) { return n == 0; }
    static void Write(XmlDocument& doc, const char* pszName, int n) { doc.WriteInt(pszName, n); }
    static void Read(const XmlDocument& doc, int& n, const NumberField& field) { doc.GetNumber(n, field); }
    static void Reset(int& n) { n = 0; }
};

struct BoolTraits {
    static bool IsEmpty(bool b) { return !b; }
    // TransferScalarData leaves false out before it gets here, so the value is known to be true
    // and 1 can be written without looking at it.
    static void Write(XmlDocument& doc, const char* pszName, bool) { doc.WriteInt(pszName, 1); }
    static void Read(const XmlDocument& doc, bool& b, const NumberField& field) { doc.GetNumber(b, field); }
    static void Reset(bool& b) { b = false; }
};

// A NaN component compares unequal to 0, so it counts as a value.
struct Float2Traits {
    // One component other than zero is enough to write the whole vector: (0, 3) is stored with
    // both components.
    static bool IsEmpty(const float2& v) { return v.x == 0.0f && v.y == 0.0f; }
    static void Write(XmlDocument& doc, const char* pszName, const float2& v) { doc.WriteFloat2(pszName, v); }
    static void Read(const XmlDocument& doc, float2& v, const NumberField& field) { doc.GetVector(v, field); }
    static void Reset(float2& v) { v = {}; }
};

struct Float3Traits {
    static bool IsEmpty(const float3& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }
    static void Write(XmlDocument& doc, const char* pszName, const float3& v) { doc.WriteFloat3(pszName, v); }
    static void Read(const XmlDocument& doc, float3& v, const NumberField& field) { doc.GetVector(v, field); }
    static void Reset(float3& v) { v = {}; }
};

struct Float4Traits {
    static bool IsEmpty(const float4& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f && v.w == 0.0f; }
    static void Write(XmlDocument& doc, const char* pszName, const float4& v) { doc.WriteFloat4(pszName, v); }
    static void Read(const XmlDocument& doc, float4& v, const NumberField& field) { doc.GetVector(v, field); }
    static void Reset(float4& v) { v = {}; }
};

// "Empty" is the identity, within 1e-20 per value.
struct MatrixTraits {
    // Entries whose identity value is 0 may differ by less than 1e-20 and still count as empty.
    // Next to 1 a float cannot differ by so little, so the diagonal has to be exactly 1.
    static bool IsEmpty(const float4x3& m)
    {
        const float4x3 identity = float4x3::Identity();
        // The comparison is negated on purpose: a NaN entry makes "less than" false, so the matrix
        // counts as not empty and is written.
        for (int i = 0; i < 12; ++i)
            if (!(std::fabs(m.Data()[i] - identity.Data()[i]) < 1e-20f))
                return false;
        return true;
    }
    static void Write(XmlDocument& doc, const char* pszName, const float4x3& m) { doc.WriteMatrix(pszName, m); }
    static void Read(const XmlDocument& doc, float4x3& m, const NumberField& field) { doc.GetMatrix(m, field); }
    static void Reset(float4x3& m) { m = float4x3::Identity(); }
};

struct CurveTraits {
    static bool IsEmpty(const Modifier& c) { return c.GetCount() == 0; }
    static void Write(XmlDocument& doc, const char* pszName, const Modifier& c) { c.SaveXml(doc, pszName); }
    // Runs with the cursor already inside the curve's element, since TransferScalarData has
    // entered it. That is the difference from the vector curves below, which have no Read and go
    // through VectorCurveTransport.
    static void Read(XmlDocument& doc, Modifier& c, const NumberField&) { c.ReadKeys(doc); }
    static void Reset(Modifier& c) { c.Clear(); }
};

// Vector curves read their components from the parent of the element:
// LoadXml enters the element itself.
struct Curve2Traits {
    static bool IsEmpty(const Modifier2& c) { return c.x.GetCount() == 0 && c.y.GetCount() == 0; }
    static void Write(XmlDocument& doc, const char* pszName, const Modifier2& c) { c.SaveXml(doc, pszName); }
    static void Reset(Modifier2& c)
    {
        c.x.Clear();
        c.y.Clear();
    }
};

struct Curve4Traits {
    static bool IsEmpty(const Modifier4& c)
    {
        return c.x.GetCount() == 0 && c.y.GetCount() == 0 && c.z.GetCount() == 0 && c.w.GetCount() == 0;
    }
    static void Write(XmlDocument& doc, const char* pszName, const Modifier4& c) { c.SaveXml(doc, pszName); }
    static void Reset(Modifier4& c)
    {
        c.x.Clear();
        c.y.Clear();
        c.z.Clear();
        c.w.Clear();
    }
};

// The data part every scalar transport shares.
template <class Traits, class T>
void TransferScalarData(EdaxArchive& ar, T& value, const NumberField& field, uint32_t dwTypeFlags)
{
    // Decides in a fixed order. Without a document, or with EDAX_F_NO_DATA, nothing happens and
    // only the editor step of the caller remains. On writing, an empty value produces no element.
    // On reading, a present element is read, and only a missing one is judged by the flags, with
    // EDAX_F_REQUIRED tested before EDAX_F_KEEP.
    const char* pszName = field.pszName;
    XmlDocument* pDoc = ar.GetDocument();
    if (!pDoc || (dwTypeFlags & EDAX_F_NO_DATA))
        return;
    if (ar.IsWriting()) {
        if (Traits::IsEmpty(value))
            return;
        // Has to be a compile-time branch: only DwordTraits::Write takes the bBits argument, and
        // with a plain if both calls would have to compile for every Traits type.
        if constexpr (std::is_same_v<Traits, DwordTraits>)
            Traits::Write(*pDoc, pszName, value, field.bBits);
        else
            Traits::Write(*pDoc, pszName, value);
    } else if (pDoc->EnterChild(pszName)) {
        // If Read throws, LeaveChild is skipped; the cursor is then put back by FieldGuard::Fail.
        Traits::Read(*pDoc, value, field);
        pDoc->LeaveChild();
    } else if (dwTypeFlags & EDAX_F_REQUIRED) {
        // The thrown value carries no meaning. Guarded catches everything, logs the field by name
        // and goes on; the value stays untouched and the editor step of this field is skipped.
        throw 0;
    } else if (!(dwTypeFlags & EDAX_F_KEEP)) {
        Traits::Reset(value);
    }
}

// The common path of all fields that map to one element. pNames is null for types without named
// values, and the range matters only to Traits whose Read uses the NumberField.
template <class Traits, class T>
void ScalarTransport(EdaxArchive& ar, T& value, const StringA& sName, const StringA& sCaption, uint32_t dwId,
                     uint32_t dwTypeFlags, EdaxFieldType eType, const StringA* pNames = nullptr,
                     const NumberRange& range = kAnyNumber)
{
    edaxdetail::Guarded(ar, sName, sCaption, [&] {
        // Words the editor names bit by bit or value by value hold bits, not counts.
        const bool bBits = (dwTypeFlags & EDAX_F_FLAGS) || (pNames && !pNames->IsEmpty());
        TransferScalarData<Traits>(ar, value, NumberField{sName.c_str(), nullptr, range, bBits}, dwTypeFlags);
        // Comes after the data part and inside the same guard, so a failure in the editor is
        // caught and logged like one in the document. The field passes the value as an untyped
        // address, which eType has to describe correctly.
        edaxdetail::EditField(ar, {sName, sCaption, dwId, dwTypeFlags, pNames, eType, &value});
    });
}

// The counterpart of ScalarTransport for curves with several components. It does not enter the
// element itself and takes no type flags, so a curve can be neither required nor kept.
template <class Traits, class T>
void VectorCurveTransport(EdaxArchive& ar, T& curve, const StringA& sName, const StringA& sCaption, uint32_t dwId,
                          EdaxFieldType eType)
{
    edaxdetail::Guarded(ar, sName, sCaption, [&] {
        if (XmlDocument* pDoc = ar.GetDocument()) {
            if (ar.IsWriting()) {
                if (!Traits::IsEmpty(curve))
                    Traits::Write(*pDoc, sName.c_str(), curve);
            } else if (!curve.LoadXml(*pDoc, sName.c_str())) {
                // LoadXml returned false, so the keys from before the read are dropped instead of
                // surviving into the loaded record.
                Traits::Reset(curve);
            }
        }
        edaxdetail::EditField(ar, {sName, sCaption, dwId, 0, nullptr, eType, &curve});
    });
}

// ---- Containers of values ---------------------------------------------------

template <class T>
void ClearContainer(LIST<T>& lst)
{
    lst.Clear();
}
template <class T>
void ClearContainer(ARRAY<T>& arr)
{
    arr.SetSize(0);
}
// The ClearContainer and AppendItem overloads hide the different calls of LIST and ARRAY, so that
// ValueContainerTransport can be written once for both.
template <class T>
void AppendItem(LIST<T>& lst, const T& value)
{
    lst.AddTail(value);
}
template <class T>
void AppendItem(ARRAY<T>& arr, const T& value)
{
    arr.Add(value);
}

// Container elements are written whatever their value (an empty text too).
// A refused number is logged and its item holds 0, so later items keep
// their positions.
template <class T>
T CheckedItem(const XmlDocument& doc, const char* pszName, bool bBits = false)
{
    // The zero set here is what a refused item ends up with, because GetNumber leaves its target
    // alone when it refuses a text.
    T value{};
    doc.GetNumber(value, NumberField{pszName, nullptr, kAnyNumber, bBits});
    return value;
}

// An Item struct names the element type and how one element is written and read. Read returns a
// value instead of filling a field, since the item does not exist in the container yet. Texts have
// no number to refuse and ignore the name.
struct TextItem {
    using Type = StringA;
    static void Write(XmlDocument& doc, const char* pszName, const StringA& s) { doc.WriteText(pszName, s.c_str()); }
    static StringA Read(const XmlDocument& doc, const char*) { return StringA(doc.GetText()); }
};
struct FloatItem {
    using Type = float;
    static void Write(XmlDocument& doc, const char* pszName, float f) { doc.WriteFloat(pszName, f); }
    static float Read(const XmlDocument& doc, const char* pszName) { return CheckedItem<float>(doc, pszName); }
};
struct DwordItem {
    using Type = uint32_t;
    // The signed form must match the bBits = true in Read: 4294967295 is stored as -1 and comes
    // back as 4294967295.
    static void Write(XmlDocument& doc, const char* pszName, uint32_t dw) { doc.WriteInt(pszName, int(dw)); }
    static uint32_t Read(const XmlDocument& doc, const char* pszName)
    {
        return CheckedItem<uint32_t>(doc, pszName, true);   // written with "%d"
    }
};
struct IntItem {
    using Type = int;
    static void Write(XmlDocument& doc, const char* pszName, int n) { doc.WriteInt(pszName, n); }
    static int Read(const XmlDocument& doc, const char* pszName) { return CheckedItem<int>(doc, pszName); }
};
struct Float2Item {
    using Type = float2;
    static void Write(XmlDocument& doc, const char* pszName, const float2& v) { doc.WriteFloat2(pszName, v); }
    static float2 Read(const XmlDocument& doc, const char* pszName)
    {
        float2 v;
        doc.GetVector(v, NumberField{pszName});
        return v;
    }
};

// Stores a container as a run of sibling elements that share the field's name, where document
// order is item order. Three floats give three elements, an empty container gives none. If reading
// fails part way, the items appended so far stay in the container, as the guard restores the
// archive and not the value.
template <class Item, class Container>
void ValueContainerTransport(EdaxArchive& ar, Container& c, const StringA& sName, const StringA& sCaption,
                             uint32_t dwId, EdaxFieldType eType)
{
    edaxdetail::Guarded(ar, sName, sCaption, [&] {
        if (XmlDocument* pDoc = ar.GetDocument()) {
            if (ar.IsWriting()) {
                for (const typename Item::Type& value : c)
                    Item::Write(*pDoc, sName.c_str(), value);
            } else {
                // Cleared before the element is looked for, so a document without it yields an
                // empty container and old items never mix with the ones read.
                ClearContainer(c);
                if (pDoc->EnterChild(sName.c_str())) {
                    do {
                        AppendItem(c, Item::Read(*pDoc, sName.c_str()));
                    } while (pDoc->NextSibling(sName.c_str()));
                }
            }
        }
        edaxdetail::EditField(ar, {sName, sCaption, dwId, 0, nullptr, eType, &c});
    });
}

// Stores a value at a position, growing the array to exactly position + 1
// with zeros in the slots no element names.
void StoreAt(ARRAY<uint32_t>& arr, uint32_t dwPosition, uint32_t dwValue)
{
    // Example: with 2 items and position 5 the size becomes 6, slots 2 to 4 are set to 0 and slot
    // 5 takes the value. A position below the current size only overwrites its slot, so of two
    // elements with the same position the later one wins.
    const uint32_t dwCount = arr.GetSize();
    if (dwPosition >= dwCount) {
        // Reserves at least the array's own next growth step, so that elements arriving in
        // ascending order do not reallocate once per element. The + 1 cannot overflow, because
        // ReadIndexedDwords lets no position above kMaxArrayIndex through.
        if (dwPosition >= arr.GetCapacity())
            arr.Reserve(std::max(dwPosition + 1, ARRAY<uint32_t>::NextCapacity(arr.GetCapacity())));
        arr.SetSize(dwPosition + 1, true);
        // Starts at the old count, so values stored earlier are kept, and stops before the
        // position, which is assigned below.
        for (uint32_t i = dwCount; i < dwPosition; ++i)
            arr[i] = 0;
    }
    arr[dwPosition] = dwValue;
}

// Expects an array already emptied by the caller. Elements may come in any order and may leave
// gaps, since StoreAt places each by its position; the final size is the highest accepted position
// plus one.
void ReadIndexedDwords(XmlDocument& doc, ARRAY<uint32_t>& arr, const StringA& sName)
{
    if (!doc.EnterChild(sName.c_str()))
        return;
    do {
        // An element without the attribute is taken as position 0.
        const char* pszIndex = doc.GetCursor().attribute("index").as_string("0");
        uint32_t dwIndex = 0;
        // Position 65535 is the last one accepted and gives an array of 65536 items; 65536 is
        // refused. The check must come before StoreAt, which sizes the array from the position
        // without a limit of its own.
        if (ParseNumber(pszIndex, dwIndex, NumberRange{0, edaxdetail::kMaxArrayIndex}) != NumberFault::None) {
            Logger::Instance().Log(Logger::Error, kEdaxTransportLog, __LINE__,
                                   "Index '%s' of '%s' is not a position 0..%u; element ignored", pszIndex,
                                   sName.c_str(), edaxdetail::kMaxArrayIndex);
            // In a do-while loop this jumps to the condition, so NextSibling still moves on and
            // the same element is not read again.
            continue;
        }
        // A refused value is logged and stored as 0 at its position, so the array still reaches
        // that far.
        StoreAt(arr, dwIndex, CheckedItem<uint32_t>(doc, sName.c_str(), true));
    } while (doc.NextSibling(sName.c_str()));
}

} // namespace

// ---- Failure handling --------------------------------------------------------

namespace edaxdetail {

// Must be built before the field's transfer starts, as it copies the state to go back to. The
// cursor copy is a light pugi handle, not a copy of the subtree, so elements already appended when
// a write fails remain in the document. Without a document it stays a null node.
FieldGuard::FieldGuard(EdaxArchive& ar) noexcept
    : m_ar(ar)
    , m_pOwner(ar.m_pOwner)
    , m_hItem(ar.m_hItem)
{
    if (XmlDocument* pDoc = ar.GetDocument())
        m_nodeCursor = pDoc->GetCursor();
}

// Restores first and reports second: the next field can go on even if logging fails, and the
// logged path is that of the parent element, not of wherever the transfer stopped.
void FieldGuard::Fail(const StringA& sName, const StringA& sCaption) noexcept
{
    m_ar.m_pOwner = m_pOwner;
    m_ar.m_hItem = m_hItem;
    XmlDocument* pDoc = m_ar.GetDocument();
    if (pDoc)
        pDoc->GetCursor() = m_nodeCursor;
    // Building the path or the message may throw, and an exception leaving a noexcept function
    // would end the program.
    try {
        Logger& logger = Logger::Instance();
        // Spares building the path when errors are not logged; the archive has been restored by
        // then.
        if (!logger.IsEnabled(Logger::Error))
            return;
        const StringA sPath = pDoc ? pDoc->GetFullPath() : StringA();
        // With a document the element name identifies the field next to the path. Without one
        // there is no path, so the caption is logged instead.
        logger.Log(Logger::Error, kEdaxTransportLog, __LINE__, "Error while transfering struct '%s' to|from '%s'",
                   (pDoc ? sName : sCaption).c_str(), sPath.c_str());
    } catch (...) {
        // Nothing more can be reported; the record goes on with its next field.
    }
}

void EditField(EdaxArchive& ar, const EdaxField& field)
{
    if (!ar.IsEditor() || (field.dwTypeFlags & EDAX_F_NO_EDITOR))
        return;
    if (IEdaxEditor* pEditor = EdaxEditor::Get())
        pEditor->TransferField(ar, field);
}

// The cursor must be back on the parent at the end, or the next record of a list would be nested
// in this one. When TransferXml throws, LeaveChild is not reached and the FieldGuard of the
// calling transport does that job.
void WriteRecord(EdaxArchive& ar, XmlDocument& doc, EdaxStruct& record, const StringA& sName)
{
    doc.BeginChild(sName.c_str());
    record.TransferXml(doc, ar.GetXmlMode(), 0);
    doc.LeaveChild();
}

} // namespace edaxdetail

// ---- Transports ----------------------------------------------------------------

void transport(EdaxArchive& ar, StringA& sValue, const StringA& sName, const StringA& sCaption, uint32_t dwId,
               uint32_t dwTypeFlags)
{
    ScalarTransport<TextTraits>(ar, sValue, sName, sCaption, dwId, dwTypeFlags, EdaxFieldType::Text);
}

void transport(EdaxArchive& ar, float& fValue, const StringA& sName, const StringA& sCaption, uint32_t dwId,
               uint32_t dwTypeFlags)
{
    // Forwards to the overload with a range, so that bounded and unbounded floats share one path;
    // the dword and int overloads do the same.
    transport(ar, fValue, sName, sCaption, dwId, kAnyNumber, dwTypeFlags);
}

void transport(EdaxArchive& ar, float& fValue, const StringA& sName, const StringA& sCaption, uint32_t dwId,
               const NumberRange& range, uint32_t dwTypeFlags)
{
    ScalarTransport<FloatTraits>(ar, fValue, sName, sCaption, dwId, dwTypeFlags, EdaxFieldType::Float, nullptr, range);
}

void transport(EdaxArchive& ar, uint32_t& dwValue, const StringA& sName, const StringA& sCaption, uint32_t dwId,
               uint32_t dwTypeFlags, const StringA& sNames)
{
    transport(ar, dwValue, sName, sCaption, dwId, kAnyNumber, dwTypeFlags, sNames);
}

void transport(EdaxArchive& ar, uint32_t& dwValue, const StringA& sName, const StringA& sCaption, uint32_t dwId,
               const NumberRange& range, uint32_t dwTypeFlags, const StringA& sNames)
{
    // The address of sNames is never null here, even without names, which is why ScalarTransport
    // also tests for an empty text. When the caller leaves the argument out it refers to a
    // temporary, so the pointer in the field is valid only during this call.
    ScalarTransport<DwordTraits>(ar, dwValue, sName, sCaption, dwId, dwTypeFlags, EdaxFieldType::Dword, &sNames,
                                 range);
}

void transport(EdaxArchive& ar, int& nValue, const StringA& sName, const StringA& sCaption, uint32_t dwId,
               uint32_t dwTypeFlags)
{
    transport(ar, nValue, sName, sCaption, dwId, kAnyNumber, dwTypeFlags);
}

void transport(EdaxArchive& ar, int& nValue, const StringA& sName, const StringA& sCaption, uint32_t dwId,
               const NumberRange& range, uint32_t dwTypeFlags)
{
    ScalarTransport<IntTraits>(ar, nValue, sName, sCaption, dwId, dwTypeFlags, EdaxFieldType::Int, nullptr, range);
}

void transport(EdaxArchive& ar, bool& bValue, const StringA& sName, const StringA& sCaption, uint32_t dwId,
               uint32_t dwTypeFlags)
{
    ScalarTransport<BoolTraits>(ar, bValue, sName, sCaption, dwId, dwTypeFlags, EdaxFieldType::Bool);
}

void transport(EdaxArchive& ar, float2& vValue, const StringA& sName, const StringA& sCaption, uint32_t dwId,
               uint32_t dwTypeFlags)
{
    ScalarTransport<Float2Traits>(ar, vValue, sName, sCaption, dwId, dwTypeFlags, EdaxFieldType::Float2);
}

void transport(EdaxArchive& ar, float3& vValue, const StringA& sName, const StringA& sCaption, uint32_t dwId,
               uint32_t dwTypeFlags)
{
    ScalarTransport<Float3Traits>(ar, vValue, sName, sCaption, dwId, dwTypeFlags, EdaxFieldType::Float3);
}

void transport(EdaxArchive& ar, float4& vValue, const StringA& sName, const StringA& sCaption, uint32_t dwId,
               uint32_t dwTypeFlags)
{
    ScalarTransport<Float4Traits>(ar, vValue, sName, sCaption, dwId, dwTypeFlags, EdaxFieldType::Float4);
}

void transport(EdaxArchive& ar, float4x3& mValue, const StringA& sName, const StringA& sCaption, uint32_t dwId)
{
    // The flags are fixed at 0: a missing matrix resets to the identity and is never an error.
    ScalarTransport<MatrixTraits>(ar, mValue, sName, sCaption, dwId, 0, EdaxFieldType::Matrix);
}

void transport(EdaxArchive& ar, Modifier& curve, const StringA& sName, const StringA& sCaption, uint32_t dwId)
{
    // A single curve can use the scalar path, because its keys are read from inside an element
    // that the path has entered.
    ScalarTransport<CurveTraits>(ar, curve, sName, sCaption, dwId, 0, EdaxFieldType::Curve);
}

void transport(EdaxArchive& ar, Modifier2& curve, const StringA& sName, const StringA& sCaption, uint32_t dwId)
{
    VectorCurveTransport<Curve2Traits>(ar, curve, sName, sCaption, dwId, EdaxFieldType::Curve2);
}

void transport(EdaxArchive& ar, Modifier4& curve, const StringA& sName, const StringA& sCaption, uint32_t dwId)
{
    VectorCurveTransport<Curve4Traits>(ar, curve, sName, sCaption, dwId, EdaxFieldType::Curve4);
}

void transport(EdaxArchive& ar, EdaxStruct& record, const StringA& sName, const StringA& sCaption, uint32_t dwId)
{
    edaxdetail::Guarded(ar, sName, sCaption, [&] {
        if (XmlDocument* pDoc = ar.GetDocument()) {
            if (ar.IsWriting()) {
                // No test for emptiness here, unlike the scalar fields: a record whose fields are
                // all zero still gets its element.
                edaxdetail::WriteRecord(ar, *pDoc, record, sName);
            } else if (pDoc->EnterChild(sName.c_str())) {
                // LoadXml works on the children of the current element, so it needs the cursor
                // inside the record, and LeaveChild has to follow. Without the element neither
                // runs and the record keeps its fields.
                record.LoadXml(*pDoc);
                pDoc->LeaveChild();
            }
        }
        edaxdetail::EditField(ar, {sName, sCaption, dwId, 0, nullptr, EdaxFieldType::Record, &record});
    });
}

void transport(EdaxArchive& ar, LIST<StringA>& lst, const StringA& sName, const StringA& sCaption, uint32_t dwId)
{
    // The field type names both item and container, because the editor receives the container only
    // as an untyped address. It has to match the overload it stands in.
    ValueContainerTransport<TextItem>(ar, lst, sName, sCaption, dwId, EdaxFieldType::TextList);
}

void transport(EdaxArchive& ar, LIST<float>& lst, const StringA& sName, const StringA& sCaption, uint32_t dwId)
{
    ValueContainerTransport<FloatItem>(ar, lst, sName, sCaption, dwId, EdaxFieldType::FloatList);
}

void transport(EdaxArchive& ar, LIST<uint32_t>& lst, const StringA& sName, const StringA& sCaption, uint32_t dwId)
{
    // Unlike ARRAY<uint32_t>, the list writes no positions; order alone places its items.
    ValueContainerTransport<DwordItem>(ar, lst, sName, sCaption, dwId, EdaxFieldType::DwordList);
}

void transport(EdaxArchive& ar, LIST<float2>& lst, const StringA& sName, const StringA& sCaption, uint32_t dwId)
{
    ValueContainerTransport<Float2Item>(ar, lst, sName, sCaption, dwId, EdaxFieldType::Float2List);
}

void transport(EdaxArchive& ar, ARRAY<StringA>& arr, const StringA& sName, const StringA& sCaption, uint32_t dwId)
{
    ValueContainerTransport<TextItem>(ar, arr, sName, sCaption, dwId, EdaxFieldType::TextArray);
}

void transport(EdaxArchive& ar, ARRAY<float>& arr, const StringA& sName, const StringA& sCaption, uint32_t dwId)
{
    ValueContainerTransport<FloatItem>(ar, arr, sName, sCaption, dwId, EdaxFieldType::FloatArray);
}

void transport(EdaxArchive& ar, ARRAY<int>& arr, const StringA& sName, const StringA& sCaption, uint32_t dwId)
{
    ValueContainerTransport<IntItem>(ar, arr, sName, sCaption, dwId, EdaxFieldType::IntArray);
}

void transport(EdaxArchive& ar, ARRAY<float2>& arr, const StringA& sName, const StringA& sCaption, uint32_t dwId)
{
    ValueContainerTransport<Float2Item>(ar, arr, sName, sCaption, dwId, EdaxFieldType::Float2Array);
}

// Does not use ValueContainerTransport because each element also carries its position. Writing {7,
// 0, 9} gives three elements with index 0, 1 and 2, the zero included; reading back only those
// with index 0 and 2 gives {7, 0, 9} again, as StoreAt fills the gap.
void transport(EdaxArchive& ar, ARRAY<uint32_t>& arr, const StringA& sName, const StringA& sCaption, uint32_t dwId)
{
    edaxdetail::Guarded(ar, sName, sCaption, [&] {
        if (XmlDocument* pDoc = ar.GetDocument()) {
            if (ar.IsWriting()) {
                for (uint32_t i = 0; i < arr.GetSize(); ++i) {
                    pDoc->WriteInt(sName.c_str(), static_cast<int>(arr[i]));
                    // Relies on WriteInt having just appended the element as the last child of the
                    // cursor, so nothing may be written between these two lines.
                    pDoc->GetCursor().last_child().append_attribute("index").set_value(static_cast<int>(i));
                }
            } else {
                // Needed before reading: StoreAt zeroes only slots beyond the current size, so old
                // values would otherwise show through at positions the document does not name.
                arr.SetSize(0);
                ReadIndexedDwords(*pDoc, arr, sName);
            }
        }
        edaxdetail::EditField(ar, {sName, sCaption, dwId, 0, nullptr, EdaxFieldType::DwordArray, &arr});
    });
}
