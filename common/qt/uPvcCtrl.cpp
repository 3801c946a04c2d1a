#include "common/qt/uPvcCtrl.h"

#include <QFrame>
#include <QLabel>
#include <QMetaProperty>
#include <QVariant>
#include <QWidget>

#include <array>
#include <cstring>

namespace pv {
namespace {

template<class Widget>
QWidget *MakeWidget(QWidget *parent)
{
    return new Widget(parent);
}

struct PlainQtClass
{
    const char *className;
    QWidget *(*make)(QWidget *parent);
};

// Qt's own widgets cannot be created through the meta-object system.
constexpr std::array kPlainQtClasses{
    PlainQtClass{"QWidget", &MakeWidget<QWidget>},
    PlainQtClass{"QFrame", &MakeWidget<QFrame>},
    PlainQtClass{"QLabel", &MakeWidget<QLabel>},
};

// Not copied in the loop: the copy stays nameless, visibility is the source's
// own hidden state (not whether a parent shows it), and the text goes last
// because setting a picture or other content clears a label's text.
constexpr std::array kCopiedApart{"objectName", "visible", "text"};

bool IsOneOf(const char *name, const auto &names)
{
    for (const char *candidate : names) {
        if (std::strcmp(name, candidate) == 0)
            return true;
    }
    return false;
}

QWidget *NewWidgetLike(const QWidget &control)
{
    QWidget *parent = control.parentWidget();
    const QMetaObject *meta = control.metaObject();
    if (QObject *made = meta->newInstance(Q_ARG(QWidget *, parent))) {
        if (auto *widget = qobject_cast<QWidget *>(made))
            return widget;
        delete made;
        return nullptr;
    }
    for (const auto &plain : kPlainQtClasses) {
        if (std::strcmp(meta->className(), plain.className) == 0)
            return plain.make(parent);
    }
    return nullptr;
}

void CopyProperties(const QWidget &source, QWidget &copy)
{
    const QMetaObject *meta = source.metaObject();
    for (int index = 0; index < meta->propertyCount(); ++index) {
        const QMetaProperty property = meta->property(index);
        if (!property.isStored() || !property.isWritable())
            continue;
        const char *name = property.name();
        if (IsOneOf(name, kCopiedApart))
            continue;
        // Only what differs from a fresh control: what the source inherits
        // (palette, font) stays inherited, so the copy follows theme changes.
        const QVariant value = property.read(&source);
        if (value != property.read(&copy))
            property.write(&copy, value);
    }
    for (const QByteArray &name : source.dynamicPropertyNames()) {
        if (!name.startsWith("_q_"))
            copy.setProperty(name.constData(), source.property(name.constData()));
    }
    const int text = meta->indexOfProperty("text");
    if (text >= 0 && meta->property(text).isWritable()) {
        const QVariant value = meta->property(text).read(&source);
        if (!value.toString().isEmpty())
            meta->property(text).write(&copy, value);
    }
}

} // namespace

QWidget *CloneControl(const QWidget *control)
{
    if (!control)
        return nullptr;
    QWidget *copy = NewWidgetLike(*control);
    if (!copy)
        return nullptr;
    CopyProperties(*control, *copy);
    copy->setVisible(!control->isHidden());
    return copy;
}

} // namespace pv
