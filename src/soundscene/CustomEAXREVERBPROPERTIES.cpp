#include "soundscene/CustomEAXREVERBPROPERTIES.h"

#include "edax/RecordField.h"

void CustomEAXREVERBPROPERTIES::Transfer(EdaxArchive& ar)
{
    RecordField(ar, block.flEnvironmentSize, "flEnvironmentSize");
    RecordField(ar, block.flEnvironmentDiffusion, "flEnvironmentDiffusion");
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

void CustomEAXREVERBPROPERTIES::LoadXml(XmlDocument& doc)
{
    EdaxStruct::LoadXml(doc);
    // The integer keys belong in the block too, or the device would get a
    // room, reflections and reverb of 0 mB and no flags.
    block.lRoom = lRoom;
    block.lRoomHF = lRoomHF;
    block.lRoomLF = lRoomLF;
    block.lReflections = lReflections;
    block.lReverb = lReverb;
    block.ulFlags = ulFlags;
}
