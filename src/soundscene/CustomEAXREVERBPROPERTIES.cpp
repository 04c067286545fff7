/*
 * Binds each reverb value to its key in the presets file, one record per value.
 */
#include "soundscene/CustomEAXREVERBPROPERTIES.h"

#include "edax/RecordField.h"

void CustomEAXREVERBPROPERTIES::Transfer(EdaxArchive& ar)
{
    // Float values go straight into the block, under the block's own member names.
    RecordField(ar, block.flEnvironmentSize, "flEnvironmentSize");
    RecordField(ar, block.flEnvironmentDiffusion, "flEnvironmentDiffusion");
    // The integers land in this class's members, not in the block's fields of the same kind;
    // IsAudible reads three of them (lRoom, lReverb and ulFlags), so moving them into the block
    // would change its answer.
    RecordField(ar, lRoom, "lRoom");
    RecordField(ar, lRoomHF, "lRoomHF");
    RecordField(ar, lRoomLF, "lRoomLF");
    RecordField(ar, block.flDecayTime, "flDecayTime");
    RecordField(ar, block.flDecayHFRatio, "flDecayHFRatio");
    RecordField(ar, block.flDecayLFRatio, "flDecayLFRatio");
    RecordField(ar, lReflections, "lReflections");
    RecordField(ar, block.flReflectionsDelay, "flReflectionsDelay");
    RecordField(ar, lReverb, "lReverb");
    RecordField(ar, block.flReverbDelay, "flReverbDelay");
    RecordField(ar, block.flEchoTime, "flEchoTime");
    RecordField(ar, block.flEchoDepth, "flEchoDepth");
    RecordField(ar, block.flModulationTime, "flModulationTime");
    RecordField(ar, block.flModulationDepth, "flModulationDepth");
    RecordField(ar, block.flAirAbsorptionHF, "flAirAbsorptionHF");
    RecordField(ar, block.flHFReference, "flHFReference");
    RecordField(ar, block.flLFReference, "flLFReference");
    RecordField(ar, block.flRoomRolloffFactor, "flRoomRolloffFactor");
    RecordField(ar, ulFlags, "ulFlags");
}
