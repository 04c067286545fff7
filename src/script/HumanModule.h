#pragma once
#include <boost/python/object_fwd.hpp>

class CAbstract3DObject;
class CTeam;

// The body of "_human": people, crews, teams and their posts, and the two
// functions that put a man of the scripts' own into the world.
void RegisterHumanModule();

// The crew of a carrier as scripts see it ("NavalCrew" for a vessel's):
// a new script object each time, None for none.
boost::python::object ScriptCrewOf(CAbstract3DObject* pCrew);
// A team as scripts see it, of its most derived class; None for none.
boost::python::object ScriptTeamOf(CTeam* pTeam);
