#include "app/dialogs/PlaceholderEdit.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>

namespace pv {

TEditEx::TEditEx(QWidget *parent) : QLineEdit(parent) {}

QString TEditEx::DisabledText()
{
    return QStringLiteral("Edit is disabled.");
}

QColor TEditEx::EnabledHintColour()
{
    return QColor(0xC0, 0xC0, 0xC0);
}

// Qt has no colour for an inactive window's title bar; this is the one the
// desktop the hint was designed on uses for it.
QColor TEditEx::DisabledHintColour()
{
    return QColor(0xBF, 0xCD, 0xDB);
}

void TEditEx::SetCaption(const QString &caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    update();
}

void TEditEx::SetShowCaption(bool showCaption)
{
    if (showCaption == m_showCaption)
        return;
    m_showCaption = showCaption;
    update();
}

std::optional<TEditEx::Hint> TEditEx::CurrentHint() const
{
    if (!text().isEmpty() || hasFocus())
        return std::nullopt;
    // The field's own switch: a panel around it disabled for a while leaves
    // its hint as it was.
    if (!isEnabledTo(parentWidget()))
        return Hint{DisabledText(), DisabledHintColour()};
    return Hint{m_caption, EnabledHintColour()};
}

void TEditEx::paintEvent(QPaintEvent *event)
{
    QLineEdit::paintEvent(event);
    const std::optional<Hint> hint = CurrentHint();
    if (!hint || hint->text.isEmpty())
        return;

    // The application's font, not the field's: a field set in a large or bold
    // face still shows a plain hint. Every property counts as set, or the
    // painter would fill the unset ones (weight, say) from the field's font.
    QFont font = QApplication::font();
    font.setResolveMask(QFont::AllPropertiesResolved);
    const QFontMetrics metrics(font);
    constexpr int left = 4;
    // Integer division rounds toward zero, also for a field lower than the text.
    const int top = (height() - metrics.height() - 4) / 2;
    const QRect textRect(left, top, metrics.horizontalAdvance(hint->text), metrics.height());

    QPainter painter(this);
    painter.setFont(font);
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    painter.fillRect(textRect, palette().color(group, QPalette::Base));
    painter.setPen(hint->colour);
    painter.drawText(QPoint(left, top + metrics.ascent()), hint->text);
}

// The hint hangs on the focus: the whole field is repainted as it comes and
// goes, not just the cursor the base class looks after.
void TEditEx::focusInEvent(QFocusEvent *event)
{
    update();
    QLineEdit::focusInEvent(event);
}

void TEditEx::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    update();
}

} // namespace pv
