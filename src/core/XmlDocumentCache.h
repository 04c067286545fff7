#pragma once
#include "core/StringA.h"

namespace pugi {
class xml_document;
}

// A document held by a mission's XML cache: its resolved path and the parsed
// document (null when the file could not be read). The cache owns both.
struct XmlCacheEntry {
    StringA sPath;
    pugi::xml_document* pDocument = nullptr;
    // Why there is no document, when the cache knows.
    StringA sFault;
};

// How documents are shared while a mission is current. The mission layer
// registers one with XmlDocument::SetDocumentCache; until then every
// document is read from its file.
class IXmlDocumentCache {
public:
    // False when no mission is current (the file is then read directly);
    // otherwise fills the entry for the name, searching the data folders
    // when bSearch is set.
    virtual bool FindDocument(const StringA& sName, bool bSearch, XmlCacheEntry& entry) = 0;

protected:
    ~IXmlDocumentCache() = default;
};
