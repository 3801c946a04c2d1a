#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <utility>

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

    // What the owner wires into the dialog, done once when it is made (at
    // once when it already is).
    void WhenMade(std::function<void(Dialog &)> prepare)
    {
        m_prepare = std::move(prepare);
        if (m_dialog && m_prepare)
            m_prepare(*m_dialog);
    }

    // The dialog, made now when it is the first use; nullptr without an owner.
    Dialog *Get()
    {
        if (!m_dialog && m_owner) {
            m_dialog = new Dialog(m_owner.data());
            if (m_prepare)
                m_prepare(*m_dialog);
        }
        return m_dialog.data();
    }
    Dialog &operator*() { return *Get(); }
    Dialog *operator->() { return Get(); }

    // The dialog when it has been used; nullptr before.
    Dialog *IfMade() const { return m_dialog.data(); }

private:
    QPointer<QWidget> m_owner;
    QPointer<Dialog> m_dialog;
    std::function<void(Dialog &)> m_prepare;
};

} // namespace pv
