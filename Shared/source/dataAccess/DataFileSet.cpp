/*
 * Treats its files as one byte space, laid end to end in the order they were added. A file opened
 * through OpenAndAdd takes the set's total size so far as its start. Locate turns a set offset
 * into a range of one file by subtracting file sizes. Read loops over Locate and ReadAt until the
 * count is met, the set ends, or reads come back short twice.
 */
#include "Shared/source/dataAccess/DataFileSet.h"

bool CDataFileSet::OpenAndAdd(CDvdLog* log, const char* path, bool readOnly, bool report)
{
    // The start is taken before the file is added, so it is the sum of the sizes already in the
    // set: after a first file of 6144 bytes, the second starts at 6144.
    CDataFile* file = new CDataFile(GetTotalSize());
    if (!file->Open(log, path, readOnly, report))
    {
        // A file that fails to open is deleted and never added, so the set holds only opened
        // files.
        delete file;
        return false;
    }
    CDvdPtrArray<CDataFile>::Add(file);
    return true;
}

bool CDataFileSet::Add(CDataFile* file)
{
    CDvdPtrArray<CDataFile>::Add(file);
    return true;
}

void CDataFileSet::Clear()
{
    RemoveAll();
}

uint64_t CDataFileSet::GetTotalSize() const
{
    uint64_t total = 0;
    for (uint32_t i = 0; i < GetSize(); ++i)
    {
        if (CDataFile* file = GetAt(i))
            total += file->GetSize();
    }
    return total;
}

CDataRange CDataFileSet::Locate(uint64_t offset, uint32_t length) const
{
    uint64_t remaining = offset;
    for (uint32_t i = 0; i < GetSize(); ++i)
    {
        CDataFile* file = GetAt(i);
        if (file == nullptr)
            continue;
        // With sizes 6144 and 4096, offset 6244 is not below 6144, so remaining becomes 100 and
        // the range lies at 100 in the second file, its length clipped by CDataRange.
        if (remaining < file->GetSize())
            return CDataRange(file, uint32_t(remaining), length);
        remaining -= file->GetSize();
    }
    // Past the end the answer is an empty range of the first file, or of no file when the set is
    // empty.
    return CDataRange(GetAt(0), 0, 0);
}

void CDataFileSet::AdviseSequential() const
{
    for (uint32_t i = 0; i < GetSize(); ++i)
        GetAt(i)->AdviseSequential();
}

uint32_t CDataFileSet::Read(void* buffer, uint64_t offset, uint32_t count) const
{
    unsigned char* out = static_cast<unsigned char*>(buffer);
    uint32_t done = 0;
    bool bShort = false;
    // Normally one or two files; a run of small files takes more steps.
    while (done < count && offset + done < GetTotalSize())
    {
        // Each step reads no further than the end of one file, so a request across a boundary
        // takes one step per file.
        CDataRange range = Locate(offset + done, count - done);
        if (range.GetFile() == nullptr || range.GetLength() == 0)
            break;
        uint32_t n = range.GetFile()->ReadAt(out + done, range.GetOffset(), range.GetLength());
        done += n;
        if (n < range.GetLength())
        {
            // A read that stopped early inside a file is asked for once more
            // from where it stopped; a second one ends the request.
            if (bShort)
                break;
            bShort = true;
        }
    }
    return done;
}
