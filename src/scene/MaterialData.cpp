/*
 * Runs the base transfer first, then hands over two floats by name.
 */
#include "scene/MaterialData.h"

#include "edax/RecordField.h"

void MaterialData::Transfer(EdaxArchive& ar)
{
    EdaxStruct::Transfer(ar);
    RecordField(ar, fSpecularIntensity, "fSpecularIntensity");
    RecordField(ar, fSpecularPower, "fSpecularPower");
}
