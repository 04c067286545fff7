#pragma once
// Widget trees that only their own script handlers keep alive.
//
// A script handler connected to a widget's signal is held by the widget, in
// the engine, where the interpreter's collector cannot see it; a handler
// that refers back to its widget (or to anything of its tree) makes a cycle
// that no one ever collects. When a holder lets go of a tree, the cycles
// are found by the collector's own rule, applied to the script objects the
// tree's handlers hold: a script object is held from outside when it has
// more references than those objects and the handlers account for, and so
// is everything it refers to.
#include <cstdint>

namespace Gui {
class Widget;
} // namespace Gui

// Whether nothing but the script handlers on the tree's own signals keeps
// the tree (its top and every widget below it): no script object of the
// tree is held from outside, and the top has no counted holders besides
// its script objects and the caller's own references. False when the tree
// has no script handlers, when the interpreter is not running, or when the
// question is too large to answer.
bool IsTreeHeldOnlyByItsHandlers(Gui::Widget& top, uint32_t nCallerReferences);

// Ends every script connection on the signals of the tree's widgets; the
// engine's own connections stay.
void DisconnectTreeScriptHandlers(Gui::Widget& top);
