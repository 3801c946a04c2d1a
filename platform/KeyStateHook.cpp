/*
 * Holds one process-wide function pointer that answers whether a modifier key is held; IsKeyHeld
 * asks it and answers false while none is installed.
 */
#include "platform/KeyStateHook.h"

namespace pv::platform {
namespace {

KeyStateQuery &InstalledKeyStateQuery()
{
    static KeyStateQuery query = nullptr;
    return query;
}

} // namespace

void SetKeyStateQuery(KeyStateQuery query)
{
    InstalledKeyStateQuery() = query;
}

bool IsKeyHeld(ModifierKey key)
{
    const KeyStateQuery query = InstalledKeyStateQuery();
    return query && query(key);
}

} // namespace pv::platform
