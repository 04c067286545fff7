#pragma once
#include <boost/python.hpp>

namespace hudscript {

// Puts the function into a script class's namespace under the name; a name
// that is there already gains one more form, chosen by its arguments.
template <class F>
void Add(const boost::python::object& target, const char* pszName, F f)
{
    boost::python::objects::add_to_namespace(target, pszName, boost::python::make_function(f));
}

} // namespace hudscript
