#pragma once

#include <QPointer>
#include <QWidget>

// A dialog the program keeps one of, made the first time it is asked for
// rather than at start: the owner is known at start, and a dialog nobody opens
// costs neither start-up time nor memory.
namespace pv {

template<class Dialog>
class FirstUseDialog
{
public:
    // Forgets the dialog made for an earlier owner (which still owns it);
    // with nullptr none is made.
    void SetOwner(QWidget *owner)
    {
        m_owner = owner;
        m_dialog = nullptr;
    }

    // The dialog, made now when it is the first use; nullptr without an owner.
    Dialog *Get()
    {
        if (!m_dialog && m_owner)
            m_dialog = new Dialog(m_owner.data());
        return m_dialog.data();
    }

private:
    QPointer<QWidget> m_owner;
    QPointer<Dialog> m_dialog;
};

} // namespace pv
