#pragma once

// The own body of "_submarine": "create" and the class "Submarine" with its
// orders, then the classes of the submarine's parts.
void RegisterSubmarineModule();
