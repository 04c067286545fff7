/*
 * Reads context property 6 into a local that is then dropped.
 */
#include "sound/EAX40_DS3DBase.h"

void DiscardEaxLastError(audio::PropertySet* pSet)
{
    if (!pSet)
        return;
    int32_t error = 0;
    uint32_t returned = 0;
    pSet->Get(audio::kContextProperties, 6, &error, sizeof(error), returned);
}
