/*
 * Keeps one process-wide map from instance to its menu, accelerator and string tables, and answers
 * lookups by id from it. The Register functions replace one kind of table for an instance; the
 * Find functions and LoadStringA then scan that instance's vector from the front. A null instance
 * stands for ProgramInstance() on both sides, so registering and looking up with null meet at the
 * same entry. Only the outer records are copied, while the items, entries and text they point at
 * stay with the caller.
 */
#include "platform/resources.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "platform/resources_internal.h"
#include "platform/window_internal.h"

namespace layer {
namespace {

struct INSTANCE_TABLES {
    std::vector<MENU_RESOURCE> menus;
    std::vector<ACCELERATOR_RESOURCE> accelerators;
    std::vector<STRING_RESOURCE> strings;
};

std::map<uintptr_t, INSTANCE_TABLES>& Tables()
{
    static std::map<uintptr_t, INSTANCE_TABLES> tables;
    return tables;
}

INSTANCE_TABLES* TablesOf(HINSTANCE instance)
{
    if (!instance)
        instance = ProgramInstance();
    auto it = Tables().find(reinterpret_cast<uintptr_t>(instance));
    return it == Tables().end() ? nullptr : &it->second;
}

}  // namespace

// The result points into the instance's own vector, so registering its menus again or calling
// ResetResources leaves it dangling.
const MENU_RESOURCE* FindMenuResource(HINSTANCE instance, WORD id)
{
    INSTANCE_TABLES* t = TablesOf(instance);
    if (!t)
        return nullptr;
    for (const MENU_RESOURCE& m : t->menus)
        if (m.id == id)
            return &m;
    return nullptr;
}

const ACCELERATOR_RESOURCE* FindAcceleratorResource(HINSTANCE instance, WORD id)
{
    INSTANCE_TABLES* t = TablesOf(instance);
    if (!t)
        return nullptr;
    for (const ACCELERATOR_RESOURCE& a : t->accelerators)
        if (a.id == id)
            return &a;
    return nullptr;
}

void ResetResources() { Tables().clear(); }

}  // namespace layer

using namespace layer;

HINSTANCE ProgramInstance() { return reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x400000)); }

void RegisterMenuResources(HINSTANCE instance, const MENU_RESOURCE* menus, size_t count)
{
    auto& t = Tables()[reinterpret_cast<uintptr_t>(instance ? instance : ProgramInstance())];
    // A null array gives an empty range whatever count says, which clears this kind and leaves the
    // instance's other tables alone.
    t.menus.assign(menus, menus ? menus + count : menus);
}

void RegisterAcceleratorResources(HINSTANCE instance, const ACCELERATOR_RESOURCE* tables, size_t count)
{
    auto& t = Tables()[reinterpret_cast<uintptr_t>(instance ? instance : ProgramInstance())];
    t.accelerators.assign(tables, tables ? tables + count : tables);
}

void RegisterStringResources(HINSTANCE instance, const STRING_RESOURCE* strings, size_t count)
{
    auto& t = Tables()[reinterpret_cast<uintptr_t>(instance ? instance : ProgramInstance())];
    t.strings.assign(strings, strings ? strings + count : strings);
}

int LoadStringA(HINSTANCE instance, UINT id, char* buffer, int capacity)
{
    if (!buffer || capacity <= 0)
        return 0;
    buffer[0] = '\0';
    INSTANCE_TABLES* t = TablesOf(instance);
    if (!t)
        return 0;
    for (const STRING_RESOURCE& s : t->strings) {
        // An entry without text is passed over, so a later one with the same id can still answer.
        if (s.id != id || !s.text)
            continue;
        // Capacity 5 and the text "Open file" give n = min(4, 9) = 4: "Open" and its terminator
        // fill the buffer exactly.
        int n = std::min<int>(capacity - 1, static_cast<int>(std::strlen(s.text)));
        std::memcpy(buffer, s.text, size_t(n));
        buffer[n] = '\0';
        return n;
    }
    return 0;
}
