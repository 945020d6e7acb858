// The faults the check looks for, each printed as "invalid cause=CAUSE" with
// its place (dom= vts= [lu=] pgc= ...) and what it found:
//   ifo       an IFO file libdvdread cannot read
//   streams   more streams than the domain may have (menus: 1 audio, 1
//             sub-picture)
//   reserved  an audio or sub-picture attribute entry with reserved bits set
//   stream    a PGC's audio or sub-picture control enables a stream the
//             domain does not declare
//   link      a PGC's next, previous or go-up PGC that does not exist
//   program   a program map entry outside the PGC's cells or out of order
//   cell      a cell whose position is not in the cell address table, whose
//             first or last VOBU is not in the VOBU map, whose sectors are out
//             of order, or whose cell command does not exist
//   cmd       a command that jumps, calls or links to a title, title set,
//             menu, PGC, program or cell that does not exist, or goes to a
//             line outside its own table
//   title     a VMG title whose title set or title set title does not exist
//   ptt       a chapter whose PGC or program does not exist
//   navmap    a VOBU map entry that is not a navigation pack
//   nav       a navigation pack whose own address, VOBU end or search
//             pointers do not agree with the VOBU map
//   cellend   a title cell whose last VOBU does not end where the cell does
//   navlink   two VOBUs that follow one another in a title cell (not
//             interleaved) whose next and previous VOBU pointers do not name
//             each other, or whose times do not continue
//   ilvu      a navigation pack of a title cell that disagrees with the
//             cell's units as the cell address table lists them: vob or cell
//             id, ILVU_EA, NXT_ILVU_SA and size (the last unit names none),
//             SML_AGLI (the next unit of each angle of a seamless angle
//             block, nothing in the last unit or outside such a block),
//             NSML_AGLI (a VOBU of each other angle of a non-seamless angle
//             block, nothing outside one)
//   angle     an interleaved angle block whose angle cells do not play
//             equally long (the angles of an interleaved block are cut
//             alike; a block that is not interleaved may have angles of
//             other lengths)
//   pack      VOB sectors that do not start with a pack header (one line
//             per VOB set: the first such sector and how many)
//   scr       a pack of a cell's unit (an entry of the cell address table)
//             whose system clock reference does not rise over the pack
//             before it in the unit (one line per VOB set: the first such
//             pack and how many)
//   video     a sequence header of a VOB set whose picture size is not the
//             one its domain's video attributes state (resolution in bits
//             5-3 of their second byte, as authoring tools write it), or
//             pictures of several sizes in one VOB set (one line per VOB set:
//             the first such header and how many)
//   libdvdread  one of libdvdread's own checks of the tables failed while
//             it read them (message= its text, spaces as '_')
#include "tests/dvdread/DiscCheck.h"

#include <dvdread/ifo_read.h>
#include <dvdread/ifo_types.h>
#include <dvdread/nav_read.h>
#include <dvdread/nav_types.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{

const uint32_t kNoVobu = 0x3fffffff;

unsigned Be16(const uint8_t* p)
{
    return (unsigned(p[0]) << 8) | p[1];
}

void Invalid(const char* cause, const std::string& where, const char* fmt, ...)
{
    char text[256];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    std::printf("invalid cause=%s %s %s\n", cause, where.c_str(), text);
}

std::string Where(const char* dom, int vts, int lu = 0, int pgc = 0)
{
    char b[96];
    int n = std::snprintf(b, sizeof b, "dom=%s vts=%d", dom, vts);
    if (lu)
        n += std::snprintf(b + n, sizeof b - n, " lu=%d", lu);
    if (pgc)
        std::snprintf(b + n, sizeof b - n, " pgc=%d", pgc);
    return b;
}

// A VOB domain: its address tables as the IFO gives them.
struct DomainTables
{
    std::set<std::pair<int, int>> cells; // (vob, cell) of the cell address table
    std::set<uint32_t> vobus;            // VOBU map
};

DomainTables Tables(const c_adt_t* cadt, const vobu_admap_t* map)
{
    DomainTables t;
    if (cadt)
        for (size_t i = 0; i < EntryCount(cadt->last_byte, C_ADT_SIZE, 12); ++i)
            t.cells.insert({int(cadt->cell_adr_table[i].vob_id), int(cadt->cell_adr_table[i].cell_id)});
    if (map)
        for (size_t i = 0; i < EntryCount(map->last_byte, VOBU_ADMAP_SIZE, 4); ++i)
            t.vobus.insert(map->vobu_start_sectors[i]);
    return t;
}

// One entry of a cell address table: sectors first..last of a cell.
struct Piece
{
    uint32_t first;
    uint32_t last;
};
// The entries of each (vob, cell) of a cell address table, in sector order.
typedef std::map<std::pair<int, int>, std::vector<Piece>> PieceMap;

PieceMap Pieces(const c_adt_t* cadt)
{
    PieceMap pieces;
    for (size_t i = 0; cadt && i < EntryCount(cadt->last_byte, C_ADT_SIZE, 12); ++i)
    {
        const cell_adr_t& a = cadt->cell_adr_table[i];
        pieces[{int(a.vob_id), int(a.cell_id)}].push_back(Piece{a.start_sector, a.last_sector});
    }
    for (auto& cell : pieces)
        std::sort(cell.second.begin(), cell.second.end(),
                  [](const Piece& a, const Piece& b) { return a.first < b.first; });
    return pieces;
}

const unsigned char kPack[] = {0, 0, 1, 0xba};
const unsigned char kPrivate2[] = {0, 0, 1, 0xbf};

// The navigation pack at a sector of the VOB set read; false when the
// sector is none.
bool ReadNav(const std::vector<unsigned char>& vobs, uint32_t sector, pci_t& pci, dsi_t& dsi)
{
    const size_t at = size_t(sector) * DVD_VIDEO_LB_LEN;
    if (at + DVD_VIDEO_LB_LEN > vobs.size())
        return false;
    unsigned char buf[DVD_VIDEO_LB_LEN];
    std::memcpy(buf, &vobs[at], sizeof buf);
    if (std::memcmp(buf, kPack, 4) != 0 || std::memcmp(buf + 0x26, kPrivate2, 4) != 0 ||
        std::memcmp(buf + 0x400, kPrivate2, 4) != 0)
        return false;
    navRead_PCI(&pci, buf + 0x2d);
    navRead_DSI(&dsi, buf + 0x407);
    return true;
}

// An angle address as stored: the distance, its top bit set when it points
// back.
uint32_t AngleAddress(uint32_t from, uint32_t to)
{
    return to >= from ? to - from : 0x80000000u | (from - to);
}

// The system clock reference of a pack header, in 27 MHz ticks.
uint64_t PackScr(const unsigned char* p)
{
    const uint64_t base = uint64_t((p[4] >> 3) & 7) << 30 | uint64_t(p[4] & 3) << 28 | uint64_t(p[5]) << 20 |
                          uint64_t(p[6] >> 3) << 15 | uint64_t(p[6] & 3) << 13 | uint64_t(p[7]) << 5 | (p[8] >> 3);
    return base * 300 + ((unsigned(p[8] & 3) << 7) | (p[9] >> 1));
}

bool IsNoAngle(uint32_t address)
{
    return address == 0 || address == 0x7fffffff;
}

// Menu types (the low nibble of a menu PGC's entry id) of the entry PGCs
// of a menu table, as bits.
unsigned MenuBits(const pgci_ut_t* ut)
{
    unsigned bits = 0;
    for (int i = 0; ut && i < ut->nr_of_lus; ++i)
        for (int p = 0; ut->lu[i].pgcit && p < ut->lu[i].pgcit->nr_of_pgci_srp; ++p)
        {
            const uint8_t id = ut->lu[i].pgcit->pgci_srp[p].entry_id;
            if (id & 0x80)
                bits |= 1u << (id & 0x0f);
        }
    return bits;
}

// What a command of one PGC refers to relative to.
struct CommandPlace
{
    std::string where;
    int vts;          // 0 in the VMG
    int tablePgcs;    // PGCs of the PGC's table or language unit
    const pgc_t* pgc; // the PGC itself
};

class Checker
{
public:
    explicit Checker(dvd_reader_t* dvd) : dvd_(dvd) {}
    ~Checker()
    {
        for (ifo_handle_t* ifo : ifos_)
            if (ifo)
                ifoClose(ifo);
    }
    Checker(const Checker&) = delete;
    Checker& operator=(const Checker&) = delete;

    bool Run();

private:
    void CheckAttributes(int vts);
    void CheckPgc(const CommandPlace& place, const DomainTables& tables, unsigned audio, unsigned subp);
    void CheckPgcit(const char* dom, int vts, int lu, const pgcit_t* pgcit, const DomainTables& tables, unsigned audio,
                    unsigned subp);
    void CheckMenus(const char* dom, int vts, const pgci_ut_t* ut, const DomainTables& tables, unsigned audio,
                    unsigned subp);
    void CheckCommand(const CommandPlace& place, const char* kind, int n, int lines, const uint8_t* b);
    void CheckLink(const CommandPlace& place, const std::string& what, unsigned op, const uint8_t* b);
    void CheckTitles();
    // Answers the sectors of the VOB set read (up to the first unreadable
    // one).
    std::vector<unsigned char> CheckVobs(const char* dom, int vts, dvd_read_domain_t domain, const c_adt_t* cadt,
                                         const vobu_admap_t* map);
    void CheckTitleCells(int vts, const std::vector<unsigned char>& vobs);
    void CheckPictures(const char* dom, int vts, const std::vector<unsigned char>& vobs);
    void CheckCellLinks(const std::string& at, int n, const cell_playback_t& c, const std::vector<unsigned char>& vobs,
                        const DomainTables& tables);
    void CheckCellUnits(const std::string& at, const pgc_t* pgc, int n, const PieceMap& pieces,
                        const std::vector<unsigned char>& vobs, const DomainTables& tables);

    int VtsTitles(int vts) const
    {
        const ifo_handle_t* ifo = vts >= 1 && vts < int(ifos_.size()) ? ifos_[vts] : nullptr;
        return ifo && ifo->vts_ptt_srpt ? ifo->vts_ptt_srpt->nr_of_srpts : 0;
    }
    int VtsChapters(int vts, int ttn) const
    {
        return ttn >= 1 && ttn <= VtsTitles(vts) ? ifos_[vts]->vts_ptt_srpt->title[ttn - 1].nr_of_ptts : 0;
    }
    unsigned Menus(int vts) const
    {
        const ifo_handle_t* ifo = vts >= 0 && vts < int(ifos_.size()) ? ifos_[vts] : nullptr;
        return ifo ? MenuBits(ifo->pgci_ut) : 0;
    }
    int VmgmPgcs() const
    {
        const pgci_ut_t* ut = ifos_[0]->pgci_ut;
        return ut && ut->nr_of_lus > 0 && ut->lu[0].pgcit ? ut->lu[0].pgcit->nr_of_pgci_srp : 0;
    }

    dvd_reader_t* dvd_;
    std::vector<ifo_handle_t*> ifos_; // the VMG, then title set n at n
    // The video attribute word of each domain, by its name and title set.
    std::map<std::pair<std::string, int>, unsigned> video_;
};

// The raw attribute block of a domain: counts and entries as stored, which
// libdvdread decodes without their reserved bits.
void Checker::CheckAttributes(int vts)
{
    struct Block
    {
        const char* dom;
        uint32_t offset;
        bool menu;
    };
    const Block vmg[] = {{"vmgm", 0x100, true}};
    const Block vtsb[] = {{"vtsm", 0x100, true}, {"vts", 0x200, false}};
    dvd_file_t* f = DVDOpenFile(dvd_, vts, DVD_READ_INFO_FILE);
    if (!f)
        return;
    for (const Block& d : vts ? std::vector<Block>(vtsb, vtsb + 2) : std::vector<Block>(vmg, vmg + 1))
    {
        uint8_t block[0x300];
        if (DVDFileSeek(f, int32_t(d.offset)) != int32_t(d.offset) ||
            DVDReadBytes(f, block, sizeof block) != ssize_t(sizeof block))
            continue;
        const std::string at = Where(d.dom, vts);
        video_[{d.dom, vts}] = Be16(block);
        const unsigned audio = Be16(block + 2), subp = Be16(block + 84);
        if (audio > (d.menu ? 1u : 8u) || subp > (d.menu ? 1u : 32u))
            Invalid("streams", at, "audio=%u subp=%u", audio, subp);
        // The bits each entry may use; the format reserves the rest.
        static const uint8_t kMenuAudio[8] = {0xec, 0xf7, 0xff, 0xff, 0, 0xff, 0, 0};
        static const uint8_t kTitleAudio[8] = {0xff, 0xf7, 0xff, 0xff, 0xff, 0xff, 0, 0xff};
        static const uint8_t kSubp[6] = {0xe3, 0, 0xff, 0xff, 0xff, 0xff};
        for (unsigned i = 0; i < audio && i < 8; ++i)
            for (int k = 0; k < 8; ++k)
                if (block[4 + 8 * i + k] & ~(d.menu ? kMenuAudio : kTitleAudio)[k])
                {
                    Invalid("reserved", at, "kind=audio index=%u byte=%d value=0x%02x", i, k, block[4 + 8 * i + k]);
                    break;
                }
        for (unsigned i = 0; i < subp && i < 32; ++i)
            for (int k = 0; k < 6; ++k)
                if (block[86 + 6 * i + k] & ~kSubp[k])
                {
                    Invalid("reserved", at, "kind=subp index=%u byte=%d value=0x%02x", i, k, block[86 + 6 * i + k]);
                    break;
                }
    }
    DVDCloseFile(f);
}

void Checker::CheckLink(const CommandPlace& place, const std::string& what, unsigned op, const uint8_t* b)
{
    const pgc_t* pgc = place.pgc;
    const unsigned pgcn = Be16(b + 6) & 0x7fff, pgn = b[7] & 0x7f, cn = b[7];
    if (op == 4 && (pgcn < 1 || int(pgcn) > place.tablePgcs))
        Invalid("cmd", place.where, "%s LinkPGCN %u of %d", what.c_str(), pgcn, place.tablePgcs);
    else if (op == 6 && (pgn < 1 || pgn > pgc->nr_of_programs))
        Invalid("cmd", place.where, "%s LinkPGN %u of %d", what.c_str(), pgn, pgc->nr_of_programs);
    else if (op == 7 && (cn < 1 || cn > pgc->nr_of_cells))
        Invalid("cmd", place.where, "%s LinkCN %u of %d", what.c_str(), cn, pgc->nr_of_cells);
}

void Checker::CheckCommand(const CommandPlace& place, const char* kind, int n, int lines, const uint8_t* b)
{
    const std::string what = std::string("kind=") + kind + " n=" + std::to_string(n);
    const unsigned type = b[0] >> 5, op = b[1] & 0x0f;
    // Goto and SetTmpPML name a line of their own table.
    if (type == 0 && (op == 1 || op == 3) && (b[7] < 1 || int(b[7]) > lines))
    {
        Invalid("cmd", place.where, "%s %s=%u lines=%d", what.c_str(), op == 1 ? "goto" : "settmppml", b[7], lines);
        return;
    }
    if (type == 2)
    {
        CheckLink(place, what, op, b);
        return;
    }
    if (type != 1)
        return;
    if (!(b[0] & 0x10))
    {
        CheckLink(place, what, op, b);
        return;
    }
    const unsigned title = b[5] & 0x7f, ptt = Be16(b + 2) & 0x3ff, sub = b[5] >> 6, menu = b[5] & 0x0f;
    const unsigned ssVts = b[4], ssTitle = b[3], pgcn = Be16(b + 2) & 0x7fff;
    const int titles = ifos_[0]->tt_srpt ? ifos_[0]->tt_srpt->nr_of_srpts : 0;
    const int vtsCount = int(ifos_.size()) - 1;
    switch (op)
    {
    case 2:
        if (title < 1 || int(title) > titles)
            Invalid("cmd", place.where, "%s JumpTT %u of %d", what.c_str(), title, titles);
        break;
    case 3:
    case 5:
        if (title < 1 || int(title) > VtsTitles(place.vts))
            Invalid("cmd", place.where, "%s JumpVTS title %u of %d", what.c_str(), title, VtsTitles(place.vts));
        else if (op == 5 && (ptt < 1 || int(ptt) > VtsChapters(place.vts, int(title))))
            Invalid("cmd", place.where, "%s JumpVTS_PTT chapter %u of %d", what.c_str(), ptt,
                    VtsChapters(place.vts, int(title)));
        break;
    case 6:
    case 8:
    {
        const char* name = op == 6 ? "JumpSS" : "CallSS";
        // JumpSS names its title set; CallSS calls the menus of its own.
        const int vts = op == 6 ? int(ssVts) : place.vts;
        if (sub == 1 && !(Menus(0) >> menu & 1))
            Invalid("cmd", place.where, "%s %s VMGM menu %u", what.c_str(), name, menu);
        else if (sub == 2 && op == 6 && (vts < 1 || vts > vtsCount))
            Invalid("cmd", place.where, "%s %s title set %d of %d", what.c_str(), name, vts, vtsCount);
        else if (sub == 2 && op == 6 && (ssTitle < 1 || int(ssTitle) > VtsTitles(vts)))
            Invalid("cmd", place.where, "%s %s title set %d title %u of %d", what.c_str(), name, vts, ssTitle,
                    VtsTitles(vts));
        else if (sub == 2 && (vts < 1 || !(Menus(vts) >> menu & 1)))
            Invalid("cmd", place.where, "%s %s title set %d menu %u", what.c_str(), name, vts, menu);
        else if (sub == 3 && (pgcn < 1 || int(pgcn) > VmgmPgcs()))
            Invalid("cmd", place.where, "%s %s VMGM PGC %u of %d", what.c_str(), name, pgcn, VmgmPgcs());
        break;
    }
    default: break;
    }
}

void Checker::CheckPgc(const CommandPlace& place, const DomainTables& tables, unsigned audio, unsigned subp)
{
    const pgc_t* pgc = place.pgc;
    const std::string& at = place.where;
    const int links[3] = {pgc->next_pgc_nr, pgc->prev_pgc_nr, pgc->goup_pgc_nr};
    static const char* const kLinkNames[3] = {"next", "prev", "goup"};
    for (int i = 0; i < 3; ++i)
        if (links[i] > place.tablePgcs)
            Invalid("link", at, "%s=%d of %d", kLinkNames[i], links[i], place.tablePgcs);
    uint16_t audioCtl[8];
    uint32_t subpCtl[32];
    std::memcpy(audioCtl, pgc->audio_control, sizeof audioCtl);
    std::memcpy(subpCtl, pgc->subp_control, sizeof subpCtl);
    for (unsigned i = audio; i < 8; ++i)
        if (audioCtl[i] & 0x8000)
            Invalid("stream", at, "audio=%u of %u", i, audio);
    for (unsigned i = subp; i < 32; ++i)
        if (subpCtl[i] & 0x80000000u)
            Invalid("stream", at, "subp=%u of %u", i, subp);
    for (int i = 0; pgc->program_map && i < pgc->nr_of_programs; ++i)
        if (pgc->program_map[i] < 1 || pgc->program_map[i] > pgc->nr_of_cells ||
            (i > 0 && pgc->program_map[i] <= pgc->program_map[i - 1]))
            Invalid("program", at, "n=%d cell=%d of %d", i + 1, pgc->program_map[i], pgc->nr_of_cells);
    const pgc_command_tbl_t* ct = pgc->command_tbl;
    for (int i = 0; pgc->cell_playback && i < pgc->nr_of_cells; ++i)
    {
        const cell_playback_t& c = pgc->cell_playback[i];
        if (pgc->cell_position &&
            !tables.cells.count({int(pgc->cell_position[i].vob_id_nr), int(pgc->cell_position[i].cell_nr)}))
            Invalid("cell", at, "n=%d vob=%d cell=%d not in the cell address table", i + 1,
                    pgc->cell_position[i].vob_id_nr, pgc->cell_position[i].cell_nr);
        else if (!tables.vobus.count(c.first_sector) || !tables.vobus.count(c.last_vobu_start_sector))
            Invalid("cell", at, "n=%d first=%u last_vobu=%u not in the VOBU map", i + 1, c.first_sector,
                    c.last_vobu_start_sector);
        else if (c.first_sector > c.last_vobu_start_sector || c.last_vobu_start_sector > c.last_sector)
            Invalid("cell", at, "n=%d first=%u last_vobu=%u last=%u out of order", i + 1, c.first_sector,
                    c.last_vobu_start_sector, c.last_sector);
        if (c.cell_cmd_nr > (ct ? ct->nr_of_cell : 0))
            Invalid("cell", at, "n=%d cmd=%d of %d", i + 1, c.cell_cmd_nr, ct ? ct->nr_of_cell : 0);
    }
    ForEachCommand(ct,
                   [&](const char* kind, int n, const uint8_t* bytes)
                   {
                       const int lines =
                           *kind == 'p' ? (kind[1] == 'r' ? ct->nr_of_pre : ct->nr_of_post) : ct->nr_of_cell;
                       CheckCommand(place, kind, n, lines, bytes);
                   });
}

void Checker::CheckPgcit(const char* dom, int vts, int lu, const pgcit_t* pgcit, const DomainTables& tables,
                         unsigned audio, unsigned subp)
{
    for (int i = 0; pgcit && i < pgcit->nr_of_pgci_srp; ++i)
        if (const pgc_t* pgc = pgcit->pgci_srp[i].pgc)
            CheckPgc(CommandPlace{Where(dom, vts, lu, i + 1), vts, pgcit->nr_of_pgci_srp, pgc}, tables, audio, subp);
}

void Checker::CheckMenus(const char* dom, int vts, const pgci_ut_t* ut, const DomainTables& tables, unsigned audio,
                         unsigned subp)
{
    for (int i = 0; ut && i < ut->nr_of_lus; ++i)
        CheckPgcit(dom, vts, i + 1, ut->lu[i].pgcit, tables, audio, subp);
}

void Checker::CheckTitles()
{
    const tt_srpt_t* tt = ifos_[0]->tt_srpt;
    const int vtsCount = int(ifos_.size()) - 1;
    for (int i = 0; tt && i < tt->nr_of_srpts; ++i)
    {
        const title_info_t& t = tt->title[i];
        if (t.title_set_nr < 1 || t.title_set_nr > vtsCount || t.vts_ttn < 1 || t.vts_ttn > VtsTitles(t.title_set_nr))
            Invalid("title", "n=" + std::to_string(i + 1), "vts=%d ttn=%d", t.title_set_nr, t.vts_ttn);
    }
    for (int v = 1; v <= vtsCount; ++v)
    {
        const ifo_handle_t* ifo = ifos_[v];
        const int pgcs = ifo && ifo->vts_pgcit ? ifo->vts_pgcit->nr_of_pgci_srp : 0;
        for (int t = 1; t <= VtsTitles(v); ++t)
            for (int c = 0; c < VtsChapters(v, t); ++c)
            {
                const ptt_info_t& p = ifo->vts_ptt_srpt->title[t - 1].ptt[c];
                const pgc_t* pgc = p.pgcn >= 1 && p.pgcn <= pgcs ? ifo->vts_pgcit->pgci_srp[p.pgcn - 1].pgc : nullptr;
                if (!pgc || p.pgn < 1 || p.pgn > pgc->nr_of_programs)
                    Invalid("ptt", "vts=" + std::to_string(v), "ttn=%d n=%d pgcn=%d pgn=%d", t, c + 1, p.pgcn, p.pgn);
            }
    }
}

bool InMap(const std::set<uint32_t>& vobus, uint32_t sector, uint32_t pointer, bool forward)
{
    const uint32_t offset = pointer & kNoVobu;
    if (offset == kNoVobu || offset == 0)
        return true;
    if (!forward && offset > sector)
        return false;
    return vobus.count(forward ? sector + offset : sector - offset) != 0;
}

std::vector<unsigned char> Checker::CheckVobs(const char* dom, int vts, dvd_read_domain_t domain, const c_adt_t* cadt,
                                              const vobu_admap_t* map)
{
    const size_t count = map ? EntryCount(map->last_byte, VOBU_ADMAP_SIZE, 4) : 0;
    if (count == 0)
        return {};
    dvd_file_t* f = DVDOpenFile(dvd_, vts, domain);
    const std::string at = Where(dom, vts);
    if (!f)
    {
        Invalid("navmap", at, "no VOB file for %zu VOBUs", count);
        return {};
    }
    // Sector by sector: a read may not cross from one VOB file of the set
    // into the next.
    const ssize_t size = DVDFileSize(f);
    std::vector<unsigned char> all(size > 0 ? size_t(size) * DVD_VIDEO_LB_LEN : 0);
    size_t sectors = 0;
    while (sectors < all.size() / DVD_VIDEO_LB_LEN &&
           DVDReadBlocks(f, int(sectors), 1, &all[sectors * DVD_VIDEO_LB_LEN]) == 1)
        ++sectors;
    DVDCloseFile(f);
    all.resize(sectors * DVD_VIDEO_LB_LEN);
    size_t bad = 0, firstBad = 0;
    for (size_t s = 0; s < sectors; ++s)
        if (std::memcmp(&all[s * DVD_VIDEO_LB_LEN], kPack, 4) != 0 && bad++ == 0)
            firstBad = s;
    if (bad)
        Invalid("pack", at, "sector=%zu count=%zu", firstBad, bad);
    // Each unit of a cell is read as one stream: its clock rises from pack
    // to pack, across the VOBUs of the unit.
    size_t late = 0, firstLate = 0;
    uint64_t lateScr = 0, lateBefore = 0;
    for (size_t i = 0; cadt && i < EntryCount(cadt->last_byte, C_ADT_SIZE, 12); ++i)
    {
        const cell_adr_t& a = cadt->cell_adr_table[i];
        bool bPrevious = false;
        uint64_t previous = 0;
        for (size_t s = a.start_sector; s <= a.last_sector && s < sectors; ++s)
        {
            const unsigned char* p = &all[s * DVD_VIDEO_LB_LEN];
            if (std::memcmp(p, kPack, 4) != 0)
                continue;
            const uint64_t scr = PackScr(p);
            if (bPrevious && scr <= previous && late++ == 0)
            {
                firstLate = s;
                lateScr = scr;
                lateBefore = previous;
            }
            bPrevious = true;
            previous = scr;
        }
    }
    if (late)
        Invalid("scr", at, "sector=%zu scr=%llu before=%llu count=%zu", firstLate, (unsigned long long)lateScr,
                (unsigned long long)lateBefore, late);
    std::set<uint32_t> vobus(map->vobu_start_sectors, map->vobu_start_sectors + count);
    for (size_t i = 0; i < count; ++i)
    {
        const uint32_t sector = map->vobu_start_sectors[i];
        pci_t pci;
        dsi_t dsi;
        if (!ReadNav(all, sector, pci, dsi))
        {
            Invalid("navmap", at, "n=%zu sector=%u", i + 1, sector);
            continue;
        }
        const uint32_t next = i + 1 < count ? map->vobu_start_sectors[i + 1] : uint32_t(sectors);
        if (dsi.dsi_gi.nv_pck_lbn != sector || pci.pci_gi.nv_pck_lbn != sector)
            Invalid("nav", at, "n=%zu sector=%u lbn=%u", i + 1, sector, dsi.dsi_gi.nv_pck_lbn);
        else if (next <= sector || sector + dsi.dsi_gi.vobu_ea >= next)
            Invalid("nav", at, "n=%zu sector=%u vobu_ea=%u next=%u", i + 1, sector, dsi.dsi_gi.vobu_ea, next);
        const vobu_sri_t& sri = dsi.vobu_sri;
        uint32_t fwd[19], bwd[19];
        std::memcpy(fwd, sri.fwda, sizeof fwd);
        std::memcpy(bwd, sri.bwda, sizeof bwd);
        // The first pointer that names no VOBU of the map, by its name.
        std::string bad;
        uint32_t badValue = 0;
        auto point = [&](const std::string& name, uint32_t value, bool forward)
        {
            if (bad.empty() && !InMap(vobus, sector, value, forward))
            {
                bad = name;
                badValue = value;
            }
        };
        point("next_vobu", sri.next_vobu, true);
        point("prev_vobu", sri.prev_vobu, false);
        point("next_video", sri.next_video, true);
        point("prev_video", sri.prev_video, false);
        for (int k = 0; k < 19; ++k)
        {
            point("fwd" + std::to_string(k + 1), fwd[k], true);
            point("bwd" + std::to_string(k + 1), bwd[k], false);
        }
        if (!bad.empty())
            Invalid("nav", at, "n=%zu sector=%u sri=%s value=0x%08x", i + 1, sector, bad.c_str(), badValue);
    }
    return all;
}

// The picture size a video attribute word states.
std::pair<unsigned, unsigned> StatedSize(unsigned word)
{
    static const unsigned kWidths[4] = {720, 704, 352, 352};
    const unsigned resolution = (word >> 3) & 3, full = (word >> 12 & 3) == 1 ? 576 : 480;
    return {kWidths[resolution], resolution == 3 ? full / 2 : full};
}

void Checker::CheckPictures(const char* dom, int vts, const std::vector<unsigned char>& vobs)
{
    const auto stated = video_.find({dom, vts});
    if (stated == video_.end() || vobs.empty())
        return;
    // The video elementary stream: the payload of every video packet.
    std::vector<unsigned char> video;
    for (size_t s = 0; s + DVD_VIDEO_LB_LEN <= vobs.size(); s += DVD_VIDEO_LB_LEN)
    {
        const unsigned char* p = &vobs[s];
        if (std::memcmp(p, kPack, 4) != 0)
            continue;
        size_t at = 14 + (p[13] & 7);
        while (at + 9 <= DVD_VIDEO_LB_LEN && p[at] == 0 && p[at + 1] == 0 && p[at + 2] == 1)
        {
            const size_t end = at + 6 + Be16(p + at + 4), payload = at + 9 + p[at + 8];
            if (end > DVD_VIDEO_LB_LEN)
                break;
            if (p[at + 3] == 0xe0 && payload < end)
                video.insert(video.end(), p + payload, p + end);
            at = end;
        }
    }
    const std::pair<unsigned, unsigned> want = StatedSize(stated->second);
    size_t wrong = 0;
    std::pair<unsigned, unsigned> first;
    for (size_t i = 0; i + 7 <= video.size(); ++i)
        if (video[i] == 0 && video[i + 1] == 0 && video[i + 2] == 1 && video[i + 3] == 0xb3)
        {
            const std::pair<unsigned, unsigned> size(unsigned(video[i + 4]) << 4 | video[i + 5] >> 4,
                                                     unsigned(video[i + 5] & 15) << 8 | video[i + 6]);
            if (size != want && wrong++ == 0)
                first = size;
        }
    if (wrong)
        Invalid("video", Where(dom, vts), "sequence=%ux%u attributes=%ux%u count=%zu", first.first, first.second,
                want.first, want.second, wrong);
}

void Checker::CheckTitleCells(int vts, const std::vector<unsigned char>& vobs)
{
    const ifo_handle_t* ifo = ifos_[vts];
    const pgcit_t* pgcit = ifo->vts_pgcit;
    if (!pgcit || !ifo->vts_c_adt || !ifo->vts_vobu_admap)
        return;
    const DomainTables tables = Tables(ifo->vts_c_adt, ifo->vts_vobu_admap);
    const PieceMap pieces = Pieces(ifo->vts_c_adt);
    std::set<std::pair<int, int>> done;
    for (int i = 0; i < pgcit->nr_of_pgci_srp; ++i)
    {
        const pgc_t* pgc = pgcit->pgci_srp[i].pgc;
        // Each angle cell of an interleaved block plays as long as the
        // block's first.
        for (int n = 0, first = 0; pgc && pgc->cell_playback && n < pgc->nr_of_cells; ++n)
        {
            const cell_playback_t& c = pgc->cell_playback[n];
            if (c.block_type != 1)
                continue;
            if (c.block_mode == 1)
                first = n;
            const dvd_time_t& t = c.playback_time;
            const dvd_time_t& t1 = pgc->cell_playback[first].playback_time;
            if (c.interleaved && n != first &&
                (t.hour != t1.hour || t.minute != t1.minute || t.second != t1.second || t.frame_u != t1.frame_u))
                Invalid("angle", Where("vts", vts, 0, i + 1),
                        "n=%d time=%02x:%02x:%02x.%02x differs from angle 1 (cell %d) time=%02x:%02x:%02x.%02x", n + 1,
                        t.hour, t.minute, t.second, t.frame_u, first + 1, t1.hour, t1.minute, t1.second, t1.frame_u);
        }
        for (int n = 0; pgc && pgc->cell_playback && pgc->cell_position && n < pgc->nr_of_cells; ++n)
        {
            const std::pair<int, int> key(int(pgc->cell_position[n].vob_id_nr), int(pgc->cell_position[n].cell_nr));
            // A cell missing from the table is the "cell" fault already.
            if (!pieces.count(key) || !done.insert(key).second)
                continue;
            const std::string at = Where("vts", vts, 0, i + 1);
            const cell_playback_t& c = pgc->cell_playback[n];
            pci_t pci;
            dsi_t dsi;
            if (ReadNav(vobs, c.last_vobu_start_sector, pci, dsi) &&
                uint64_t(c.last_vobu_start_sector) + dsi.dsi_gi.vobu_ea != c.last_sector)
                Invalid("cellend", at, "n=%d last_vobu=%u vobu_ea=%u last=%u", n + 1, c.last_vobu_start_sector,
                        dsi.dsi_gi.vobu_ea, c.last_sector);
            CheckCellUnits(at, pgc, n, pieces, vobs, tables);
            if (!c.interleaved)
                CheckCellLinks(at, n, c, vobs, tables);
        }
    }
}

void Checker::CheckCellLinks(const std::string& at, int n, const cell_playback_t& c,
                             const std::vector<unsigned char>& vobs, const DomainTables& tables)
{
    bool bPrevious = false;
    uint32_t previous = 0;
    pci_t previousPci;
    dsi_t previousDsi;
    for (auto it = tables.vobus.lower_bound(c.first_sector); it != tables.vobus.end() && *it <= c.last_sector; ++it)
    {
        pci_t pci;
        dsi_t dsi;
        if (!ReadNav(vobs, *it, pci, dsi))
            return;
        if (bPrevious)
        {
            const uint32_t next = previousDsi.vobu_sri.next_vobu & kNoVobu;
            const uint32_t back = dsi.vobu_sri.prev_vobu & kNoVobu;
            if (previous + next != *it || *it - back != previous)
                Invalid("navlink", at, "n=%d sector=%u next_vobu=0x%08x following=%u prev_vobu=0x%08x", n + 1, previous,
                        previousDsi.vobu_sri.next_vobu, *it, dsi.vobu_sri.prev_vobu);
            else if (previousPci.pci_gi.vobu_e_ptm != pci.pci_gi.vobu_s_ptm)
                Invalid("navlink", at, "n=%d sector=%u e_ptm=%u following=%u s_ptm=%u", n + 1, previous,
                        previousPci.pci_gi.vobu_e_ptm, *it, pci.pci_gi.vobu_s_ptm);
        }
        bPrevious = true;
        previous = *it;
        previousPci = pci;
        previousDsi = dsi;
    }
}

void Checker::CheckCellUnits(const std::string& at, const pgc_t* pgc, int n, const PieceMap& pieces,
                             const std::vector<unsigned char>& vobs, const DomainTables& tables)
{
    const cell_playback_t& c = pgc->cell_playback[n];
    const int vob = pgc->cell_position[n].vob_id_nr, cell = pgc->cell_position[n].cell_nr;
    const std::vector<Piece>& own = pieces.at({vob, cell});
    // The angle block around the cell: block type 1, from its first cell
    // (mode 1) to its last (mode 3).
    const bool bAngle = c.block_type == 1;
    int first = n, last = n;
    while (bAngle && first > 0 && pgc->cell_playback[first].block_mode != 1 &&
           pgc->cell_playback[first - 1].block_type == 1)
        --first;
    while (bAngle && last + 1 < pgc->nr_of_cells && pgc->cell_playback[last].block_mode != 3 &&
           pgc->cell_playback[last + 1].block_type == 1)
        ++last;
    const int nAngles = bAngle ? last - first + 1 : 0;
    const bool bSeamless = bAngle && c.seamless_angle;
    std::vector<const std::vector<Piece>*> angles;
    for (int j = 0; j < nAngles; ++j)
    {
        auto it =
            pieces.find({int(pgc->cell_position[first + j].vob_id_nr), int(pgc->cell_position[first + j].cell_nr)});
        angles.push_back(it != pieces.end() ? &it->second : nullptr);
    }
    for (auto it = tables.vobus.lower_bound(c.first_sector); it != tables.vobus.end() && *it <= c.last_sector; ++it)
    {
        const uint32_t v = *it;
        size_t k = 0;
        while (k < own.size() && !(own[k].first <= v && v <= own[k].last))
            ++k;
        pci_t pci;
        dsi_t dsi;
        if (k == own.size() || !ReadNav(vobs, v, pci, dsi))
            continue;
        const sml_pbi_t& pbi = dsi.sml_pbi;
        const bool bLastUnit = k + 1 == own.size();
        char what[160] = "";
        if (dsi.dsi_gi.vobu_vob_idn != vob || dsi.dsi_gi.vobu_c_idn != cell)
            std::snprintf(what, sizeof what, "nav_vob=%d nav_cell=%d", dsi.dsi_gi.vobu_vob_idn, dsi.dsi_gi.vobu_c_idn);
        else if (c.interleaved && uint64_t(v) + pbi.ilvu_ea != own[k].last)
            std::snprintf(what, sizeof what, "ilvu_ea=%u unit_last=%u", pbi.ilvu_ea, own[k].last);
        else if (c.interleaved && !bLastUnit &&
                 (uint64_t(v) + pbi.ilvu_sa != own[k + 1].first || pbi.size != own[k + 1].last - own[k + 1].first + 1))
            std::snprintf(what, sizeof what, "nxt_ilvu_sa=%u nxt_ilvu_sz=%u next_first=%u next_last=%u", pbi.ilvu_sa,
                          pbi.size, own[k + 1].first, own[k + 1].last);
        else if (c.interleaved && bLastUnit && (pbi.ilvu_sa != 0x7fffffff || pbi.size != 0))
            std::snprintf(what, sizeof what, "nxt_ilvu_sa=%u nxt_ilvu_sz=%u last_unit=1", pbi.ilvu_sa, pbi.size);
        for (int j = 0; j < 9 && !*what; ++j)
        {
            const sml_agl_data_t& a = dsi.sml_agli.data[j];
            const std::vector<Piece>* dest = j < nAngles ? angles[j] : nullptr;
            if (bSeamless && !bLastUnit && dest && k + 1 < dest->size())
            {
                const Piece& to = (*dest)[k + 1];
                if (a.address != AngleAddress(v, to.first) || a.size != to.last - to.first + 1)
                    std::snprintf(what, sizeof what, "sml_agli=%d address=0x%08x size=%u next_first=%u next_last=%u",
                                  j + 1, a.address, a.size, to.first, to.last);
            }
            else if (!IsNoAngle(a.address) || a.size != 0)
                std::snprintf(what, sizeof what, "sml_agli=%d address=0x%08x size=%u expected=none", j + 1, a.address,
                              a.size);
        }
        for (int j = 0; j < 9 && !*what; ++j)
        {
            const uint32_t a = pci.nsml_agli.nsml_agl_dsta[j];
            // A player switches to another angle of the block at its entry.
            if (IsNoAngle(a) && bAngle && !bSeamless && j < nAngles && j != n - first)
                std::snprintf(what, sizeof what, "nsml_agli=%d address=0x%08x expected=vobu_of_angle", j + 1, a);
            if (IsNoAngle(a))
                continue;
            const int64_t to = (a & 0x80000000u) ? int64_t(v) - (a & 0x7fffffff) : int64_t(v) + a;
            const cell_playback_t* dest =
                bAngle && !bSeamless && j < nAngles ? &pgc->cell_playback[first + j] : nullptr;
            if (!dest)
                std::snprintf(what, sizeof what, "nsml_agli=%d address=0x%08x expected=none", j + 1, a);
            else if (to < dest->first_sector || to > dest->last_sector || !tables.vobus.count(uint32_t(to)))
                std::snprintf(what, sizeof what, "nsml_agli=%d address=0x%08x expected=vobu_of_angle", j + 1, a);
        }
        if (*what)
            Invalid("ilvu", at, "n=%d sector=%u %s", n + 1, v, what);
    }
}

bool Checker::Run()
{
    ifo_handle_t* vmg = ifoOpen(dvd_, 0);
    if (!vmg || !vmg->vmgi_mat)
    {
        Invalid("ifo", "vts=0", "VIDEO_TS.IFO");
        if (vmg)
            ifoClose(vmg);
        return false;
    }
    ifos_.push_back(vmg);
    bool ok = true;
    for (int v = 1; v <= vmg->vmgi_mat->vmg_nr_of_title_sets; ++v)
    {
        ifo_handle_t* ifo = ifoOpen(dvd_, v);
        if (ifo && !ifo->vtsi_mat)
        {
            ifoClose(ifo);
            ifo = nullptr;
        }
        if (!ifo)
        {
            Invalid("ifo", "vts=" + std::to_string(v), "VTS_%02d_0.IFO", v);
            ok = false;
        }
        ifos_.push_back(ifo);
    }
    CheckTitles();
    for (int v = 0; v < int(ifos_.size()); ++v)
    {
        const ifo_handle_t* ifo = ifos_[v];
        if (!ifo)
            continue;
        CheckAttributes(v);
        const DomainTables menus = Tables(ifo->menu_c_adt, ifo->menu_vobu_admap);
        if (v == 0)
        {
            const vmgi_mat_t* m = ifo->vmgi_mat;
            if (ifo->first_play_pgc)
                CheckPgc(CommandPlace{Where("fp", 0), 0, 0, ifo->first_play_pgc}, menus, 0, 0);
            CheckMenus("vmgm", 0, ifo->pgci_ut, menus, m->nr_of_vmgm_audio_streams, m->nr_of_vmgm_subp_streams);
            CheckPictures("vmgm", 0, CheckVobs("vmgm", 0, DVD_READ_MENU_VOBS, ifo->menu_c_adt, ifo->menu_vobu_admap));
            continue;
        }
        const vtsi_mat_t* m = ifo->vtsi_mat;
        CheckMenus("vtsm", v, ifo->pgci_ut, menus, m->nr_of_vtsm_audio_streams, m->nr_of_vtsm_subp_streams);
        CheckPgcit("vts", v, 0, ifo->vts_pgcit, Tables(ifo->vts_c_adt, ifo->vts_vobu_admap), m->nr_of_vts_audio_streams,
                   m->nr_of_vts_subp_streams);
        CheckPictures("vtsm", v, CheckVobs("vtsm", v, DVD_READ_MENU_VOBS, ifo->menu_c_adt, ifo->menu_vobu_admap));
        const std::vector<unsigned char> titles =
            CheckVobs("vts", v, DVD_READ_TITLE_VOBS, ifo->vts_c_adt, ifo->vts_vobu_admap);
        CheckPictures("vts", v, titles);
        CheckTitleCells(v, titles);
    }
    return ok;
}

} // namespace

bool CheckDisc(dvd_reader_t* dvd)
{
    Checker checker(dvd);
    return checker.Run();
}
