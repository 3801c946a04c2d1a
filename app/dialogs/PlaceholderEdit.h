#pragma once

#include <QColor>
#include <QLineEdit>
#include <QString>

#include <optional>

// A one-line field that, while empty and without the focus, shows a grey hint
// inside itself (the search boxes). Qt's own placeholder text will not do: it
// stays while the field has the focus, has no text of its own for a disabled
// field, and takes the field's font and colours.
namespace pv {

class TEditEx : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(bool ShowCaption READ ShowCaption WRITE SetShowCaption)

public:
    struct Hint
    {
        QString text;
        QColor colour;
    };

    explicit TEditEx(QWidget *parent = nullptr);

    QString Caption() const { return m_caption; }
    void SetCaption(const QString &caption);

    // Kept for the forms that set it; the hint shows whatever it holds, and
    // both search boxes rely on that (they carry false and show their hint).
    bool ShowCaption() const { return m_showCaption; }
    void SetShowCaption(bool showCaption);

    // What is drawn over the empty, unfocused field; nothing otherwise. The
    // disabled hint is for a field switched off itself, not for one whose
    // panel is.
    std::optional<Hint> CurrentHint() const;

    static QString DisabledText();
    static QColor EnabledHintColour();
    static QColor DisabledHintColour();

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QString m_caption;
    bool m_showCaption = true;
};

} // namespace pv
