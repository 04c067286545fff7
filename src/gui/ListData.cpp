/*
 * Holds the explicit instantiations of the list templates, with Label complete so that its
 * pointers convert to Widget.
 */
#include "gui/ListData.h"

#include "gui/Label.h"

namespace Gui {

template class ListRecord<Widget, Nil, Nil, Nil, Nil, Nil, Nil, Nil>;
template class ListRecord<Label, Nil, Nil, Nil, Nil, Nil, Nil, Nil>;
template class ListData<Widget, Nil, Nil, Nil, Nil, Nil, Nil, Nil>;
template class ListData<Label, Nil, Nil, Nil, Nil, Nil, Nil, Nil>;

} // namespace Gui
