/*
 * Keeps one EntrySpelling per entry, with a flag per entry saying its whole text was checked.
 * Attach must run first, because the other methods reach each entry's checker through
 * EntrySpelling::Of.
 */
#include "app/spelling/EntryMarks.h"

#include "app/spelling/EntrySpelling.h"
#include "app/spelling/SpellingSession.h"

#include <QTextEdit>

#include <algorithm>

namespace pv {

void EntryMarks::Attach(const QList<QTextEdit *> &entries)
{
    m_entries.assign(entries.begin(), entries.end());
    m_checkedWhole.assign(m_entries.size(), false);
    // Each checker is made a child QObject of its editor, and Of finds it again by its object
    // name.
    for (QTextEdit *entry : m_entries)
        new EntrySpelling(*entry, m_session);
}

void EntryMarks::Forget()
{
    std::fill(m_checkedWhole.begin(), m_checkedWhole.end(), false);
    for (QTextEdit *entry : m_entries)
        EntrySpelling::Of(*entry)->ClearMarks();
}

void EntryMarks::SetActive(bool active)
{
    for (QTextEdit *entry : m_entries)
        EntrySpelling::Of(*entry)->SetMarkingActive(active);
}

void EntryMarks::UnderlineOnce(int index)
{
    const auto entry = static_cast<std::size_t>(index);
    // A negative index becomes a huge unsigned value here and so is ignored.
    if (entry < m_checkedWhole.size() && !m_checkedWhole[entry])
        Underline(index);
}

void EntryMarks::UnderlineAll()
{
    for (std::size_t index = 0; index < m_entries.size(); ++index)
        UnderlineOnce(static_cast<int>(index));
}

void EntryMarks::Underline(int index)
{
    const auto entry = static_cast<std::size_t>(index);
    // With checking as you type off, the flag stays false, so a later UnderlineOnce still does the
    // pass.
    if (!m_session.InPlaceSpelling() || entry >= m_entries.size())
        return;
    EntrySpelling::Of(*m_entries[entry])->UnderlineMisspellings();
    m_checkedWhole[entry] = true;
}

} // namespace pv
