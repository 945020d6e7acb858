// The PCI of a unit's first or last VOBU as a value, for assertions.
#pragma once

#include "DVD/source/VobCell.h"

namespace kxtest
{

inline PciPacket FirstPci(const CVobCell& unit)
{
    PciPacket pci;
    unit.GetFirstPci(pci);
    return pci;
}

inline PciPacket LastPci(const CVobCell& unit)
{
    PciPacket pci;
    unit.GetLastPci(pci);
    return pci;
}

} // namespace kxtest
