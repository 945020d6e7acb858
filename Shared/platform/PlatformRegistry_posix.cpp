/*
 * Keeps the per-user settings in a process-wide tree guarded by one mutex, for builds without the
 * Windows registry. Each key is a Node holding its sub-keys by lower-cased name and its values in
 * the order first set. Handles are numbers mapped to the node they opened and the rights asked
 * for, with 1 standing for the root. Walk does the path lookup shared by open, create and the
 * parent part of delete. Deleting a key unlinks it and marks it deleted, so handles still open on
 * it answer kRegKeyDeleted.
 */
#include "Shared/platform/PlatformRegistry.h"

#include <strings.h>

#include <map>
#include <memory>
#include <mutex>

namespace kx
{

namespace
{

// A named value with its registry type code and raw bytes; the name keeps the spelling it was
// first set with.
struct Value
{
    std::string name;
    uint32_t type;
    std::vector<uint8_t> data;
};

struct Node
{
    // The key's spelling as first created, which RegistryEnumKey reports; lookups go by the
    // lower-cased map key instead.
    std::string name;
    // Set when the key is deleted; the node itself lives on as long as an open handle still shares
    // it.
    bool deleted = false;
    // Set by RegistryMakeReadOnly; Walk then refuses opens asking for any change right, and
    // RegistryDeleteKey refuses to remove the key.
    bool readOnly = false;
    // Sub-keys by their name in lower case, in name order as the registry
    // enumerates them; values in the order first set.
    std::map<std::string, std::shared_ptr<Node>> children;
    std::vector<Value> values;
};

// Folds only ASCII A to Z, so names that differ only in the case of other bytes are different
// keys.
std::string Lower(const std::string& s)
{
    std::string l(s);
    for (char& c : l)
    {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return l;
}

struct Store
{
    std::mutex lock;
    std::shared_ptr<Node> root = std::make_shared<Node>();
    struct Open
    {
        std::shared_ptr<Node> node;
        uint32_t access;
    };
    // Every handle opened and not yet closed; the root handle is never stored here.
    std::map<RegistryHandle, Open> handles;
    // Handles are numbered from 0x100 upward and never reused, so they cannot collide with 0
    // (none) or 1 (the root), and a closed handle stays invalid.
    RegistryHandle next = 0x100;
};

Store& TheStore()
{
    // One store per process, built on first use.
    static Store store;
    return store;
}

constexpr RegistryHandle kCurrentUser = 1;

// The node a handle names; null for an unknown handle.
std::shared_ptr<Node> Resolve(Store& s, RegistryHandle h)
{
    if (h == kCurrentUser)
        return s.root;
    auto it = s.handles.find(h);
    return it != s.handles.end() ? it->second.node : nullptr;
}

// The live node a handle names, or why there is none.
uint32_t ResolveLive(Store& s, RegistryHandle h, std::shared_ptr<Node>& node)
{
    node = Resolve(s, h);
    if (!node)
        return kRegInvalidHandle;
    return node->deleted ? kRegKeyDeleted : kRegOk;
}

// Whether a handle was opened with all the rights asked for.
bool Grants(Store& s, RegistryHandle h, uint32_t rights)
{
    auto it = s.handles.find(h);
    // The root handle is never in the map, so it grants no rights here.
    return it != s.handles.end() && (it->second.access & rights) == rights;
}

// Any of these bits in a requested access counts as asking to change the key: kRegWrite (0x20006)
// shares 0x6 with them and is refused on a read-only key, while kRegRead (0x20019) shares none and
// is allowed.
constexpr uint32_t kChangeRights = kRegSetValue | kRegCreateSubKey | 0x10000 /* delete */;

// Follows name from parent one level at a time, making missing levels when create is set, and on
// success stores a new handle for the last node reached. Empty levels are skipped, so doubled,
// leading or trailing separators reach the same key as without them. A null or empty name opens a
// further handle on parent itself.
uint32_t Walk(Store& s, RegistryHandle parent, const char* name, bool create, uint32_t access, RegistryHandle& key)
{
    // key stays 0 on every failure.
    key = 0;
    std::shared_ptr<Node> node = Resolve(s, parent);
    if (!node)
        return kRegInvalidHandle;
    if (node->deleted)
        return kRegKeyDeleted;
    std::string path = name != nullptr ? name : "";
    size_t at = 0;
    while (at < path.size())
    {
        size_t end = path.find('\\', at);
        if (end == std::string::npos)
            end = path.size();
        std::string part = path.substr(at, end - at);
        // Steps past the separator; after the last part, at becomes size() + 1 and the loop ends.
        at = end + 1;
        if (part.empty())
            continue;
        auto it = node->children.find(Lower(part));
        if (it == node->children.end())
        {
            if (!create)
                return kRegNotFound;
            // A new level keeps the caller's spelling; later lookups in any case find it.
            auto child = std::make_shared<Node>();
            child->name = part;
            it = node->children.emplace(Lower(part), child).first;
        }
        node = it->second;
    }
    // Only the final key's read-only flag is checked, and only after any missing levels have been
    // made.
    if (node->readOnly && (access & kChangeRights) != 0)
        return kRegAccessDenied;
    key = s.next++;
    s.handles[key] = Store::Open{node, access};
    return kRegOk;
}

} // namespace

RegistryHandle RegistryCurrentUser()
{
    return kCurrentUser;
}

uint32_t RegistryCreateKey(RegistryHandle parent, const char* name, uint32_t access, RegistryHandle& key)
{
    Store& s = TheStore();
    std::lock_guard<std::mutex> guard(s.lock);
    return Walk(s, parent, name, true, access, key);
}

uint32_t RegistryOpenKey(RegistryHandle parent, const char* name, uint32_t access, RegistryHandle& key)
{
    Store& s = TheStore();
    std::lock_guard<std::mutex> guard(s.lock);
    return Walk(s, parent, name, false, access, key);
}

uint32_t RegistryCloseKey(RegistryHandle key)
{
    Store& s = TheStore();
    std::lock_guard<std::mutex> guard(s.lock);
    // The root needs no closing, so closing it answers success any number of times.
    if (key == kCurrentUser)
        return kRegOk;
    // Closing an unknown or already closed handle answers kRegInvalidHandle.
    return s.handles.erase(key) != 0 ? kRegOk : kRegInvalidHandle;
}

uint32_t RegistryValueCount(RegistryHandle key, uint32_t& count)
{
    Store& s = TheStore();
    std::lock_guard<std::mutex> guard(s.lock);
    // count is 0 on every failure.
    count = 0;
    std::shared_ptr<Node> node;
    if (uint32_t rc = ResolveLive(s, key, node); rc != kRegOk)
        return rc;
    count = static_cast<uint32_t>(node->values.size());
    return kRegOk;
}

uint32_t RegistrySubKeyCount(RegistryHandle key, uint32_t& count)
{
    Store& s = TheStore();
    std::lock_guard<std::mutex> guard(s.lock);
    count = 0;
    std::shared_ptr<Node> node;
    if (uint32_t rc = ResolveLive(s, key, node); rc != kRegOk)
        return rc;
    count = static_cast<uint32_t>(node->children.size());
    return kRegOk;
}

uint32_t RegistryEnumValue(RegistryHandle key, uint32_t index, std::string& name, uint32_t& type,
                           std::vector<uint8_t>& data)
{
    Store& s = TheStore();
    std::lock_guard<std::mutex> guard(s.lock);
    std::shared_ptr<Node> node;
    if (uint32_t rc = ResolveLive(s, key, node); rc != kRegOk)
        return rc;
    if (index >= node->values.size())
        return kRegNoMoreItems;
    const Value& v = node->values[index];
    name = v.name;
    type = v.type;
    data = v.data;
    return kRegOk;
}

uint32_t RegistryEnumKey(RegistryHandle key, uint32_t index, std::string& name)
{
    Store& s = TheStore();
    std::lock_guard<std::mutex> guard(s.lock);
    std::shared_ptr<Node> node;
    if (uint32_t rc = ResolveLive(s, key, node); rc != kRegOk)
        return rc;
    if (index >= node->children.size())
        return kRegNoMoreItems;
    // Map order is by lower-cased name, so index walks the keys in that order, and reaching it
    // takes index steps.
    auto it = node->children.begin();
    std::advance(it, index);
    name = it->second->name;
    return kRegOk;
}

uint32_t RegistryQueryValue(RegistryHandle key, const char* name, uint32_t& type, std::vector<uint8_t>& data)
{
    Store& s = TheStore();
    std::lock_guard<std::mutex> guard(s.lock);
    std::shared_ptr<Node> node;
    if (uint32_t rc = ResolveLive(s, key, node); rc != kRegOk)
        return rc;
    // A null name is looked up as the empty name.
    const char* valueName = name != nullptr ? name : "";
    for (const Value& v : node->values)
    {
        if (::strcasecmp(v.name.c_str(), valueName) == 0)
        {
            type = v.type;
            data = v.data;
            return kRegOk;
        }
    }
    return kRegNotFound;
}

uint32_t RegistrySetValue(RegistryHandle key, const char* name, uint32_t type, const void* data, uint32_t size)
{
    Store& s = TheStore();
    std::lock_guard<std::mutex> guard(s.lock);
    std::shared_ptr<Node> node = Resolve(s, key);
    // Values cannot be set through the root handle itself, only through a handle opened on a key.
    if (!node || key == kCurrentUser)
        return kRegInvalidHandle;
    if (node->deleted)
        return kRegKeyDeleted;
    if (!Grants(s, key, kRegSetValue))
        return kRegAccessDenied;
    // Zero bytes with null data stores an empty value.
    if (data == nullptr && size != 0)
        return kRegInvalidParameter;
    std::string valueName = name != nullptr ? name : "";
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    std::vector<uint8_t> copy(bytes, bytes + size);
    // An existing value matched without case keeps its place and its first spelling; only its type
    // and bytes change.
    for (Value& v : node->values)
    {
        if (::strcasecmp(v.name.c_str(), valueName.c_str()) == 0)
        {
            v.type = type;
            v.data = std::move(copy);
            return kRegOk;
        }
    }
    node->values.push_back(Value{valueName, type, std::move(copy)});
    return kRegOk;
}

// Everything before the last '\\' in name is resolved from parent as an existing path, and the
// final part names the child to remove; for example, "x\\y" finds x and removes its child y.
uint32_t RegistryDeleteKey(RegistryHandle parent, const char* name)
{
    Store& s = TheStore();
    std::lock_guard<std::mutex> guard(s.lock);
    std::shared_ptr<Node> node = Resolve(s, parent);
    if (!node)
        return kRegInvalidHandle;
    if (node->deleted)
        return kRegKeyDeleted;
    std::string path = name != nullptr ? name : "";
    size_t cut = path.rfind('\\');
    if (cut != std::string::npos)
    {
        RegistryHandle holder = 0;
        // Access 0 lets this lookup pass through read-only keys, and the temporary handle is
        // dropped at once.
        uint32_t rc = Walk(s, parent, path.substr(0, cut).c_str(), false, 0, holder);
        if (rc != kRegOk)
            return rc;
        node = s.handles[holder].node;
        s.handles.erase(holder);
        path = path.substr(cut + 1);
    }
    auto it = node->children.find(Lower(path));
    // A name ending in '\\' leaves an empty last part, which answers kRegNotFound.
    if (path.empty() || it == node->children.end())
        return kRegNotFound;
    // As in the registry, a key with sub-keys is not deleted.
    if (it->second->readOnly || !it->second->children.empty())
        return kRegAccessDenied;
    // Marked before it is unlinked, so handles still open on it see kRegKeyDeleted.
    it->second->deleted = true;
    node->children.erase(it);
    return kRegOk;
}

// The flag is on the node, so it holds for every handle. Only later opens and deletes are checked,
// so a handle already open with kRegSetValue can still set values.
bool RegistryMakeReadOnly(RegistryHandle key)
{
    Store& s = TheStore();
    std::lock_guard<std::mutex> guard(s.lock);
    std::shared_ptr<Node> node = Resolve(s, key);
    if (!node || key == kCurrentUser)
        return false;
    node->readOnly = true;
    return true;
}

} // namespace kx
