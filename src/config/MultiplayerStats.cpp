/*
 * Transfers the frag and death totals under their names, base first.
 */
#include "config/MultiplayerStats.h"

#include "edax/RecordField.h"

void MultiplayerStats::Transfer(EdaxArchive& ar)
{
    EdaxStruct::Transfer(ar);
    RecordField(ar, sum_frags, "sum_frags");
    RecordField(ar, sum_deaths, "sum_deaths");
}
