/*
 * Each operation works on the document's cursor: fields are looked up or written beneath it, and
 * Enter and Leave move it into and out of a nested element. The mode alone picks the direction.
 */
#include "config/ConfigFields.h"

#include "core/XmlDocument.h"

#include <cstdio>
#include <cstdlib>

bool ConfigFields::Enter(const char* pszName) {
    if (IsReading())
        return m_doc.EnterChild(pszName);
    m_doc.BeginChild(pszName);
    // With an empty cursor the result is false, and Nested then skips both the record's Transfer
    // and the Leave.
    return !m_doc.GetCursor().empty();
}

void ConfigFields::Leave() {
    m_doc.LeaveChild();
}

bool ConfigFields::ReadVal(const char* pszName, const char*& pszVal) const {
    const pugi::xml_node node = const_cast<XmlDocument&>(m_doc).GetCursor().child(pszName);
    if (!node)
        return false;
    // An element without "val" yields pugixml's empty string, not null, so it counts as found and
    // parses to 0 even with bKeep.
    pszVal = node.attribute("val").value();
    return true;
}

void ConfigFields::Field(const char* pszName, bool& bValue, bool bKeep) {
    if (!IsReading()) {
        if (bValue)
            m_doc.WriteInt(pszName, 1);
        return;
    }
    const char* pszVal = nullptr;
    if (ReadVal(pszName, pszVal))
        bValue = std::atoi(pszVal) != 0;
    else if (!bKeep)
        bValue = false;
}

void ConfigFields::Field(const char* pszName, uint32_t& dwValue, bool bKeep) {
    // Values above 2147483647 travel as negative numbers: 4294967295 is written as -1, and -1
    // reads back as 4294967295.
    int32_t n = int32_t(dwValue);
    Field(pszName, n, bKeep);
    dwValue = uint32_t(n);
}

void ConfigFields::Field(const char* pszName, int32_t& nValue, bool bKeep) {
    if (!IsReading()) {
        if (nValue)
            m_doc.WriteInt(pszName, nValue);
        return;
    }
    const char* pszVal = nullptr;
    if (ReadVal(pszName, pszVal))
        nValue = int32_t(std::strtol(pszVal, nullptr, 10));
    else if (!bKeep)
        nValue = 0;
}

void ConfigFields::Field(const char* pszName, float& fValue, bool bKeep) {
    if (!IsReading()) {
        if (fValue != 0.0f)
            m_doc.WriteFloat(pszName, fValue);
        return;
    }
    const char* pszVal = nullptr;
    if (ReadVal(pszName, pszVal))
        fValue = float(std::strtod(pszVal, nullptr));
    else if (!bKeep)
        fValue = 0.0f;
}

void ConfigFields::Field(const char* pszName, StringA& sValue, bool /*bKeep*/) {
    if (!IsReading()) {
        if (!sValue.IsEmpty())
            m_doc.WriteText(pszName, sValue.c_str());
        return;
    }
    const pugi::xml_node node = m_doc.GetCursor().child(pszName);
    // An element that is present but empty clears the text; only a missing one keeps it.
    if (node)
        sValue = node.first_child().value();
}
