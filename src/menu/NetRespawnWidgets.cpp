/*
 * One record for the process, built on the first call.
 */
#include "menu/NetRespawnWidgets.h"

namespace Gui {

NetRespawnWidgets& NetRespawnWidgets::instance()
{
    static NetRespawnWidgets record;
    return record;
}

} // namespace Gui
