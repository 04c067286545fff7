/*
 * Keeps the process's single widget record, built on first use.
 */
#include "menu/NetMenuWidgets.h"

namespace Gui {

NetMenuWidgets& NetMenuWidgets::instance()
{
    static NetMenuWidgets record;
    return record;
}

} // namespace Gui
