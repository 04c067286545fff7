#pragma once

// "_swarms": the ambient-swarm registry loaded from a description file, the
// registry itself, and the class "Lots" that places swarms and switches them.
void RegisterSwarmsModule();
