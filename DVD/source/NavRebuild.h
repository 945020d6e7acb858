// A NAV pack made anew for a VOBU whose own was overwritten: the VOBU still
// starts where the domain's VOBU address map says, but the sector there is
// no NAV pack. The new one takes what does not depend on the VOBU from a
// neighbouring NAV pack and computes the rest from the tables and the
// VOBU's own packs, as an export would: its addresses, its end, its ids,
// its times, the searches to its neighbours in the same cell piece and,
// inside an interleaved unit, the unit's end and next unit. It carries no
// highlight and no angle or sync offsets it could not know.
#pragma once

#include "framework/core/AfxTypes.h"

#include <cstdint>

class CVobData;

// Writes the rebuilt NAV sector of VOBU nVobu of the set's address map;
// false when the VOBU lies in no cell or no NAV pack near it is whole.
bool RebuildNavPack(const CVobData& set, uint32_t nVobu, BYTE* pSector);
