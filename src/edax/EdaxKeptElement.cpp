/*
 * Carries one XML element unchanged from a data read to later data writes, holding it in a private
 * document of its own.
 */
#include "edax/EdaxKeptElement.h"

#include "core/XmlDocument.h"

#include <pugixml.hpp>

EdaxKeptElement::EdaxKeptElement() = default;

EdaxKeptElement::~EdaxKeptElement() = default;

void EdaxKeptElement::Transfer(EdaxArchive& ar, const char* pszName)
{
    XmlDocument* pDoc = ar.GetDocument();
    if (!pDoc)
        return;
    pugi::xml_node cursor = pDoc->GetCursor();
    if (ar.IsWriting()) {
        // append_copy leaves the source in place, so the kept element can be written again.
        if (m_pCopy && !cursor.empty())
            cursor.append_copy(m_pCopy->first_child());
        return;
    }
    if (!ar.Has(EDAX_READ))
        return;
    m_pCopy.reset();
    const pugi::xml_node element = cursor.child(pszName);
    if (element.empty())
        return;
    // A pugixml node is only a handle into its document, so the copy needs its own to outlive the
    // one being read.
    m_pCopy = std::make_unique<pugi::xml_document>();
    m_pCopy->append_copy(element);
}

bool EdaxKeptElement::IsEmpty() const noexcept
{
    return !m_pCopy;
}
