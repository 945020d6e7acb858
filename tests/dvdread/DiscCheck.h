// The validity check of kx_ifodump (--check): what the DVD-Video format
// forbids and a player trips over, found with libdvdread alone.
#pragma once

#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_types.h>

#include <cstddef>
#include <cstdint>

// The address tables carry no entry count: their byte length gives it.
inline size_t EntryCount(uint32_t lastByte, unsigned headerSize, size_t entrySize)
{
    return lastByte + 1 >= headerSize ? (size_t(lastByte) + 1 - headerSize) / entrySize : 0;
}

// Calls visit (kind, n, command bytes) for each command of a PGC's table:
// kind "pre", "post" or "cell", n from 1.
template <typename Visit>
void ForEachCommand(const pgc_command_tbl_t* ct, Visit visit)
{
    if (!ct)
        return;
    const struct
    {
        const char* kind;
        int count;
        const vm_cmd_t* cmds;
    } lists[] = {{"pre", ct->nr_of_pre, ct->pre_cmds},
                 {"post", ct->nr_of_post, ct->post_cmds},
                 {"cell", ct->nr_of_cell, ct->cell_cmds}};
    for (const auto& l : lists)
        for (int i = 0; l.cmds && i < l.count; ++i)
            visit(l.kind, i + 1, l.cmds[i].bytes);
}

// Prints one line "invalid cause=CAUSE ..." per fault found; false when an
// IFO file could not be read at all (reported as cause=ifo).
bool CheckDisc(dvd_reader_t* dvd);
