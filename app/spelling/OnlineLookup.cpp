#include "app/spelling/OnlineLookup.h"

namespace pv {

QStringList LookUpForSpellDialog(const QString &, QWidget *)
{
    return {};
}

std::optional<QString> LookUpForEntryMenu(const QString &, QWidget *)
{
    return std::nullopt;
}

} // namespace pv
