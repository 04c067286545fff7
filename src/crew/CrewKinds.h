#pragma once
// The crew kinds the game registers at start-up: the gun and helm teams, the
// controllers people walk, fall and swim with, the armed objects' crew
// managers and the vessels' three crew kinds. The program and every test
// that loads the shipped vessels register this one set.
void RegisterCrewKinds();
// Every kind above unregistered again (for tests that end).
void UnregisterCrewKinds();
