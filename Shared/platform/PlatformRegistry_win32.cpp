/*
 * Maps each settings call onto the Windows registry's ANSI functions, passing handles, access
 * rights and value types through unchanged and returning the registry's own result codes. Handles
 * are HKEYs carried as integers through RegistryKeyOf and RegistryHandleOf. The enumerate and
 * query calls first ask the registry how large the name or data is. They then size their buffers
 * from that, read, and trim the buffers to the lengths reported.
 */
#include "Shared/platform/PlatformRegistry.h"

#include <windows.h>

namespace kx
{

// The predefined root is returned as it is; no open call is made for it.
RegistryHandle RegistryCurrentUser()
{
    return RegistryHandleOf(HKEY_CURRENT_USER);
}

uint32_t RegistryCreateKey(RegistryHandle parent, const char* name, uint32_t access, RegistryHandle& key)
{
    HKEY result = nullptr;
    // RegCreateKeyExA makes every missing level of name and opens an existing key as it is;
    // REG_OPTION_NON_VOLATILE keeps new keys across restarts.
    LONG rc = ::RegCreateKeyExA(RegistryKeyOf(parent), name, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr,
                                &result, nullptr);
    // key is 0 whenever the call fails.
    key = rc == ERROR_SUCCESS ? RegistryHandleOf(result) : 0;
    return static_cast<uint32_t>(rc);
}

uint32_t RegistryOpenKey(RegistryHandle parent, const char* name, uint32_t access, RegistryHandle& key)
{
    HKEY result = nullptr;
    LONG rc = ::RegOpenKeyExA(RegistryKeyOf(parent), name, 0, access, &result);
    key = rc == ERROR_SUCCESS ? RegistryHandleOf(result) : 0;
    return static_cast<uint32_t>(rc);
}

uint32_t RegistryCloseKey(RegistryHandle key)
{
    return static_cast<uint32_t>(::RegCloseKey(RegistryKeyOf(key)));
}

uint32_t RegistryValueCount(RegistryHandle key, uint32_t& count)
{
    DWORD values = 0;
    // Only the value count is requested; every other field is passed as null.
    LONG rc = ::RegQueryInfoKeyA(RegistryKeyOf(key), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values,
                                 nullptr, nullptr, nullptr, nullptr);
    count = rc == ERROR_SUCCESS ? values : 0;
    return static_cast<uint32_t>(rc);
}

uint32_t RegistrySubKeyCount(RegistryHandle key, uint32_t& count)
{
    DWORD keys = 0;
    LONG rc = ::RegQueryInfoKeyA(RegistryKeyOf(key), nullptr, nullptr, nullptr, &keys, nullptr, nullptr, nullptr,
                                 nullptr, nullptr, nullptr, nullptr);
    count = rc == ERROR_SUCCESS ? keys : 0;
    return static_cast<uint32_t>(rc);
}

uint32_t RegistryEnumValue(RegistryHandle key, uint32_t index, std::string& name, uint32_t& type,
                           std::vector<uint8_t>& data)
{
    // maxName and maxData are the longest value name and the largest value data under the key, so
    // one buffer of each fits any index.
    DWORD maxName = 0, maxData = 0;
    LONG rc = ::RegQueryInfoKeyA(RegistryKeyOf(key), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 &maxName, &maxData, nullptr, nullptr);
    if (rc != ERROR_SUCCESS)
        return static_cast<uint32_t>(rc);
    // Name lengths from RegQueryInfoKeyA exclude the terminating null, hence the extra room.
    std::vector<char> nameBuffer(maxName + 2);
    data.assign(maxData + 1, 0);
    DWORD nameLength = static_cast<DWORD>(nameBuffer.size());
    DWORD dataLength = static_cast<DWORD>(data.size());
    DWORD valueType = 0;
    rc = ::RegEnumValueA(RegistryKeyOf(key), index, nameBuffer.data(), &nameLength, nullptr, &valueType, data.data(),
                         &dataLength);
    if (rc != ERROR_SUCCESS)
        return static_cast<uint32_t>(rc);
    // On success nameLength is the name's length without its terminator and dataLength is the
    // number of bytes written, so both outputs are trimmed to them.
    name.assign(nameBuffer.data(), nameLength);
    data.resize(dataLength);
    type = valueType;
    return kRegOk;
}

uint32_t RegistryEnumKey(RegistryHandle key, uint32_t index, std::string& name)
{
    DWORD maxName = 0;
    LONG rc = ::RegQueryInfoKeyA(RegistryKeyOf(key), nullptr, nullptr, nullptr, nullptr, &maxName, nullptr, nullptr,
                                 nullptr, nullptr, nullptr, nullptr);
    if (rc != ERROR_SUCCESS)
        return static_cast<uint32_t>(rc);
    // Sized as in RegistryEnumValue, from the longest sub-key name plus room for the terminator.
    std::vector<char> buffer(maxName + 2);
    DWORD length = static_cast<DWORD>(buffer.size());
    rc = ::RegEnumKeyExA(RegistryKeyOf(key), index, buffer.data(), &length, nullptr, nullptr, nullptr, nullptr);
    if (rc != ERROR_SUCCESS)
        return static_cast<uint32_t>(rc);
    name.assign(buffer.data(), length);
    return kRegOk;
}

uint32_t RegistryQueryValue(RegistryHandle key, const char* name, uint32_t& type, std::vector<uint8_t>& data)
{
    DWORD valueType = 0;
    DWORD size = 0;
    // A first call with no buffer only reports the type and the size.
    LONG rc = ::RegQueryValueExA(RegistryKeyOf(key), name, nullptr, &valueType, nullptr, &size);
    if (rc != ERROR_SUCCESS)
        return static_cast<uint32_t>(rc);
    // the value may grow between the two calls; the second one then reports it
    data.assign(size + 1, 0);
    size = static_cast<DWORD>(data.size());
    rc = ::RegQueryValueExA(RegistryKeyOf(key), name, nullptr, &valueType, data.data(), &size);
    if (rc != ERROR_SUCCESS)
        return static_cast<uint32_t>(rc);
    // Trimmed to the size the second call reports.
    data.resize(size);
    type = valueType;
    return kRegOk;
}

uint32_t RegistrySetValue(RegistryHandle key, const char* name, uint32_t type, const void* data, uint32_t size)
{
    return static_cast<uint32_t>(
        ::RegSetValueExA(RegistryKeyOf(key), name, 0, type, static_cast<const BYTE*>(data), size));
}

uint32_t RegistryDeleteKey(RegistryHandle parent, const char* name)
{
    return static_cast<uint32_t>(::RegDeleteKeyA(RegistryKeyOf(parent), name));
}

// Read-only simulation exists only in the in-memory store, so here the call always answers false.
bool RegistryMakeReadOnly(RegistryHandle)
{
    return false;
}

} // namespace kx
