/*
 * Keeps one global editor pointer; a later registration replaces it.
 */
#include "edax/EdaxEditor.h"

namespace {
IEdaxEditor* s_pEditor = nullptr;
}

void EdaxEditor::Register(IEdaxEditor* pEditor) noexcept
{
    s_pEditor = pEditor;
}

IEdaxEditor* EdaxEditor::Get() noexcept
{
    return s_pEditor;
}
