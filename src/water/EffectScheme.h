#pragma once
// The sea's effect schemes share the particle system's record.
#include "view/EffectScheme.h"
