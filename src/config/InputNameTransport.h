#pragma once
// Binding fields that files hold by their symbolic names (IUK_..., IB_...,
// IMOUSE_..., IK_...). Files get the name: unset and unnamed values write
// nothing and a missing or empty element reads as unset; a name in no table
// is logged and gives the field's default. The editors see the numbers.

#include "edax/EdaxArchive.h"
#include "edax/FieldKey.h"

#include <cstdint>

void TransferCommandName(EdaxArchive& ar, uint32_t& dwCommand, FieldKey name);
void TransferBehaviourName(EdaxArchive& ar, uint32_t& dwBehaviour, FieldKey name);
void TransferSourceName(EdaxArchive& ar, int32_t& nSource, FieldKey name);
void TransferKeyName(EdaxArchive& ar, int32_t& nKey, FieldKey name);
