#pragma once
#include "edax/EdaxArchive.h"

#include <memory>

namespace pugi {
class xml_document;
}

// An element of a description that its record has nothing to read into yet
// (a part not built), kept whole from a data read so that the next data
// write puts it back as it was instead of dropping it.
class EdaxKeptElement {
public:
    EdaxKeptElement();
    ~EdaxKeptElement();
    EdaxKeptElement(const EdaxKeptElement&) = delete;
    EdaxKeptElement& operator=(const EdaxKeptElement&) = delete;

    // A data read keeps a copy of the cursor's first child of that name (a
    // description without one forgets what was kept); a data write appends
    // the copy under the cursor. Other transfers do nothing.
    void Transfer(EdaxArchive& ar, const char* pszName);
    bool IsEmpty() const noexcept;

private:
    std::unique_ptr<pugi::xml_document> m_pCopy;
};
