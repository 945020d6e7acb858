/*
 * Answers the same questions about files and folders on Windows, where names already match without
 * regard to case, so paths go to the system as given. Existence checks read attributes after a
 * length check, and folder identity comes from an opened handle's volume serial number and file
 * index. The last error is the thread's GetLastError value throughout.
 */
#include "Shared/platform/PlatformFileSystem.h"

#include <windows.h>

#include "Shared/platform/PlatformPath.h"

namespace kx
{

namespace
{

DWORD Attributes(const std::string& path)
{
    // An empty or overlong path is answered as missing without asking the system.
    if (path.empty() || path.size() > kMaxPathLength)
        return INVALID_FILE_ATTRIBUTES;
    return ::GetFileAttributesA(path.c_str());
}

// The volume and file index of a folder; false when it is not one or the
// system gives no index.
bool FolderIdentity(const std::string& path, BY_HANDLE_FILE_INFORMATION& info)
{
    if (path.empty() || path.size() > kMaxPathLength)
        return false;
    // A folder opens only with backup semantics; opening it asks for no
    // access, so that a folder in use by anyone still opens.
    HANDLE h = ::CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    const bool bKnown = ::GetFileInformationByHandle(h, &info) != FALSE;
    ::CloseHandle(h);
    // A zero file index is taken as no identity, so two such folders are never called the same.
    return bKnown && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
           (info.nFileIndexHigh != 0 || info.nFileIndexLow != 0);
}

} // namespace

bool IsSameFolder(const std::string& first, const std::string& second)
{
    BY_HANDLE_FILE_INFORMATION a;
    BY_HANDLE_FILE_INFORMATION b;
    return FolderIdentity(first, a) && FolderIdentity(second, b) && a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
           a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
}

bool FileExists(const std::string& path)
{
    DWORD a = Attributes(path);
    // Any existing entry that is not a folder counts as a file.
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool FolderExists(const std::string& path)
{
    DWORD a = Attributes(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool GetFreeDiskSpace(const std::string& path, uint64_t& freeBytes)
{
    ULARGE_INTEGER available;
    if (!::GetDiskFreeSpaceExA(path.c_str(), &available, nullptr, nullptr))
        return false;
    freeBytes = available.QuadPart;
    return true;
}

std::string TempFolder()
{
    char folder[MAX_PATH + 1];
    DWORD n = ::GetTempPathA(sizeof(folder), folder);
    // GetTempPathA returns the length without the terminator when the path fits, else the size it
    // needs, so a larger value means the buffer was short.
    if (n == 0 || n > sizeof(folder))
        return ".";
    std::string result(folder, n);
    while (result.size() > 3 && IsPathSeparator(result.back()))
        result.pop_back();
    return result;
}

bool MakeTempFileName(const char* prefix, std::string& name)
{
    char folder[MAX_PATH];
    DWORD n = ::GetTempPathA(sizeof(folder), folder);
    if (n == 0)
        return false;
    if (n > sizeof(folder))
    {
        ::SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return false;
    }
    char path[MAX_PATH];
    // With 0 as the unique number, the system picks one and creates the empty file itself.
    if (::GetTempFileNameA(folder, prefix, 0, path) == 0)
        return false;
    name = path;
    return true;
}

bool CreateFolder(const std::string& path)
{
    return ::CreateDirectoryA(path.c_str(), nullptr) != 0;
}

bool RemoveFile(const std::string& path)
{
    return ::DeleteFileA(path.c_str()) != 0;
}

bool RemoveFolder(const std::string& path)
{
    return ::RemoveDirectoryA(path.c_str()) != 0;
}

bool ListFiles(const std::string& folder, std::vector<std::string>& names)
{
    names.clear();
    WIN32_FIND_DATAA data;
    HANDLE find = ::FindFirstFileA(JoinPath(folder, "*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return ::GetLastError() == ERROR_FILE_NOT_FOUND;
    do
    {
        // Folders, including '.' and '..', are left out.
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
            names.emplace_back(data.cFileName);
    } while (::FindNextFileA(find, &data));
    ::FindClose(find);
    return true;
}

// Names differing only in case are one name here.
std::string ResolveExistingFile(const std::string& path)
{
    return FileExists(path) ? path : std::string();
}

uint32_t LastErrorCode()
{
    return ::GetLastError();
}

void SetLastErrorCode(uint32_t code)
{
    ::SetLastError(code);
}

std::string SystemErrorText(uint32_t code)
{
    char* text = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and stores its pointer through the buffer
    // argument, hence the cast of &text; n counts its characters without the terminator.
    DWORD n = ::FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
        MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<char*>(&text), 0, nullptr);
    std::string result = (n != 0 && text != nullptr) ? std::string(text, n) : std::string();
    // The allocated text is freed with LocalFree, as the allocating flag requires.
    if (text != nullptr)
        ::LocalFree(text);
    return result;
}

} // namespace kx
