#pragma once
#include "core/StringA.h"

#include <cstdint>

class XmlDocument;

// Moves one record's fields between an XML document and the record in the
// edax XML form: numbers and flags in the attribute "val", texts as element
// text, nested records as an element of their own. Reading follows the edax
// rules for a missing element: a text keeps its value, a number or flag
// becomes zero unless the field is read with bKeep. Writing skips fields
// holding their empty value.
//
// The records call Field once per field, in file order, in a template
// Transfer, so that the same list serves reading and writing.
class ConfigFields {
public:
    enum class Mode { Read, Write };

    ConfigFields(XmlDocument& doc, Mode eMode) noexcept : m_doc(doc), m_eMode(eMode) {}

    bool IsReading() const noexcept { return m_eMode == Mode::Read; }

    void Field(const char* pszName, bool& bValue, bool bKeep = false);
    void Field(const char* pszName, uint32_t& dwValue, bool bKeep = false);
    void Field(const char* pszName, int32_t& nValue, bool bKeep = false);
    void Field(const char* pszName, float& fValue, bool bKeep = false);
    void Field(const char* pszName, StringA& sValue, bool bKeep = false);

    // A nested record: record.Transfer(*this) runs inside its element. A
    // missing element leaves the record as it is.
    template <typename Record>
    void Nested(const char* pszName, Record& record) {
        if (Enter(pszName)) {
            record.Transfer(*this);
            Leave();
        }
    }

private:
    bool Enter(const char* pszName);
    void Leave();
    // The "val" attribute of the named child; false when the child is missing.
    bool ReadVal(const char* pszName, const char*& pszVal) const;

    XmlDocument& m_doc;
    Mode m_eMode;
};
