/*
 * The Spelling dialog asks about one word. Prepare fills the field and the suggestions, and
 * ShowSpellDialog runs the dialog modally and maps its closing code back to a SpellAnswer. The
 * word in the field goes back to the caller whatever the answer. Picking a suggestion copies it
 * into the field, double-clicking one also replaces, and the On-line button refills the
 * suggestions from the lookup. One dialog is kept for the program once an owner is set.
 */
#include "app/spelling/uSpell.h"

#include "app/dialogs/DialogFields.h"
#include "app/dialogs/FirstUseDialog.h"
#include "app/spelling/OnlineLookup.h"
#include "platform/qt/DialogService.h"
#include "platform/qt/WindowPlacement.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace pv {
namespace {

constexpr QSize kSpellDesignedSize(360, 231);

FirstUseDialog<TfSpell> &ProgramDialog()
{
    static FirstUseDialog<TfSpell> dialog;
    return dialog;
}

// Buttons are not auto-default, so Enter goes to the default button that Prepare picks, not to
// whichever button has focus.
QPushButton *Button(const QString &caption, const char *name, const QString &accessibleName, QWidget *parent)
{
    QPushButton *button = MakeButton(caption, name, parent);
    button->setAccessibleName(accessibleName);
    button->setAutoDefault(false);
    return button;
}

} // namespace

TfSpell::TfSpell(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fSpell"));
    setWindowTitle(QStringLiteral("Spelling"));

    m_Word = new QLineEdit(this);
    m_Word->setObjectName(QStringLiteral("Word"));
    m_Word->setAccessibleName(QStringLiteral("Misspelling"));
    auto *wordLabel = new QLabel(QStringLiteral("&Misspelling:"), this);
    wordLabel->setBuddy(m_Word);
    m_WordList = new QListWidget(this);
    m_WordList->setObjectName(QStringLiteral("WordList"));
    m_WordList->setAccessibleName(QStringLiteral("Suggestions"));
    auto *listLabel = new QLabel(QStringLiteral("&Suggestions:"), this);
    listLabel->setBuddy(m_WordList);

    m_btnReplace = Button(QStringLiteral("Replace"), "btnReplace", QStringLiteral("Replace"), this);
    m_btnReplace->setDefault(true);
    m_btnAdd = Button(QStringLiteral("Add"), "btnAdd", QStringLiteral("Add to dictionary"), this);
    m_btnIgnore = Button(QStringLiteral("Ignore"), "btnIgnore", QStringLiteral("Ignore"), this);
    m_btnStop = Button(QStringLiteral("Stop"), "btnStop", QStringLiteral("Stop the spelling check"), this);
    m_btnStop->setToolTip(QStringLiteral("End the check, keeping the changes made so far"));
    m_sBitBtn1 = Button(QStringLiteral("On-line"), "sBitBtn1", QStringLiteral("Check spelling On-line"), this);
    m_sBitBtn1->setToolTip(QStringLiteral("Check spelling On-line"));

    connect(m_btnReplace, &QPushButton::clicked, this, [this] { btnReplaceClick(); });
    connect(m_btnAdd, &QPushButton::clicked, this, [this] { End(SpellAnswer::Add); });
    connect(m_btnIgnore, &QPushButton::clicked, this, [this] { End(SpellAnswer::Ignore); });
    connect(m_btnStop, &QPushButton::clicked, this, [this] { End(SpellAnswer::Stop); });
    connect(m_sBitBtn1, &QPushButton::clicked, this, [this] { sBitBtn1Click(); });
    // The suggestion picked is the word that goes in; the writer may still edit it.
    connect(m_WordList, &QListWidget::currentTextChanged, this, [this](const QString &line) {
        // Empty text arrives when the list has no current line; the field then keeps what it
        // holds.
        if (!line.isEmpty())
            m_Word->setText(line);
    });
    connect(m_WordList, &QListWidget::itemDoubleClicked, this, [this] { WordListDblClick(); });

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_btnReplace);
    buttons->addWidget(m_btnAdd);
    buttons->addWidget(m_btnIgnore);
    buttons->addWidget(m_btnStop);
    buttons->addStretch();
    buttons->addWidget(m_sBitBtn1);
    auto *layout = new QGridLayout(this);
    layout->addWidget(wordLabel, 0, 0);
    layout->addWidget(m_Word, 1, 0);
    layout->addWidget(listLabel, 2, 0);
    layout->addWidget(m_WordList, 3, 0);
    layout->addLayout(buttons, 0, 1, 4, 1);
    layout->setRowStretch(3, 1);
    // Never smaller than the designed size, and larger when the layout needs it.
    resize(sizeHint().expandedTo(kSpellDesignedSize));
}

void TfSpell::Prepare(const QString &word, const QStringList &suggestions, bool replaceAllowed)
{
    FillSuggestions(suggestions);
    m_Word->setText(word);
    m_Word->setReadOnly(!replaceAllowed);
    // When the text may not change, Ignore becomes the default, so Enter never asks for a
    // replacement that cannot happen.
    m_btnReplace->setEnabled(replaceAllowed);
    (replaceAllowed ? m_btnReplace : m_btnIgnore)->setDefault(true);
    // Not the list: its focus would pick its first line and put it in the field.
    m_Word->setFocus();
    m_Word->selectAll();
}

void TfSpell::KeepClearOf(const QRect &area)
{
    constexpr int kGap = 8;
    const QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr;
    const QRect available = platform::AvailableAreaOf(owner ? *owner : *this);
    QRect placed(QPoint(), platform::FrameOf(*this).size());
    // Centred on the owner's frame, or on the available area when there is no owner.
    placed.moveCenter(owner ? platform::FrameOf(*owner).center() : available.center());
    // On overlap, the place below the area is tried first, then the place above, each 8 pixels
    // clear. For example, an area whose bottom is at 300 puts the dialog's top at 308. If neither
    // fits in the available area, the centred place stays.
    if (placed.intersects(area)) {
        QRect below = placed;
        below.moveTop(area.bottom() + kGap);
        QRect above = placed;
        above.moveBottom(area.top() - kGap);
        if (available.contains(below))
            placed = below;
        else if (available.contains(above))
            placed = above;
    }
    platform::PlaceFrame(*this, placed);
}

QString TfSpell::ChosenWord() const
{
    return m_Word->text();
}

void TfSpell::reject()
{
    End(SpellAnswer::Ignore);
}

void TfSpell::End(SpellAnswer answer)
{
    // The answer's value becomes the dialog result, which ShowSpellDialog maps back.
    done(static_cast<int>(answer));
}

void TfSpell::btnReplaceClick()
{
    // Double-clicking a suggestion comes here too, so the enabled state is checked here rather
    // than left to the button.
    if (m_btnReplace->isEnabled())
        End(SpellAnswer::Replace);
}

void TfSpell::WordListDblClick()
{
    // The current line is copied even when Replace is not allowed; the field then changes but the
    // dialog stays open.
    if (const QListWidgetItem *line = m_WordList->currentItem())
        m_Word->setText(line->text());
    btnReplaceClick();
}

void TfSpell::sBitBtn1Click()
{
    const QStringList found = LookUpForSpellDialog(m_Word->text(), this);
    // An empty lookup keeps the suggestions already shown.
    if (!found.isEmpty())
        FillSuggestions(found);
}

void TfSpell::FillSuggestions(const QStringList &suggestions)
{
    // Refilling picks no line, so the field keeps the word until the writer picks one.
    const QSignalBlocker quiet(m_WordList);
    m_WordList->clear();
    m_WordList->addItems(suggestions);
    m_WordList->setCurrentRow(-1);
}

void SetProgramSpellDialogOwner(QWidget *owner)
{
    ProgramDialog().SetOwner(owner);
}

TfSpell *ProgramSpellDialog()
{
    return ProgramDialog().Get();
}

SpellAnswer ShowSpellDialog(TfSpell &dialog, QString &word, const QStringList &suggestions, bool replaceAllowed)
{
    dialog.Prepare(word, suggestions, replaceAllowed);
    const int result = platform::Dialogs().ExecModal(dialog);
    // Read back for every answer, including Ignore and Stop.
    word = dialog.ChosenWord();
    switch (result) {
    case static_cast<int>(SpellAnswer::Add):
        return SpellAnswer::Add;
    case static_cast<int>(SpellAnswer::Stop):
        return SpellAnswer::Stop;
    case static_cast<int>(SpellAnswer::Replace):
        return SpellAnswer::Replace;
    // Any other result counts as Ignore.
    default:
        return SpellAnswer::Ignore;
    }
}

} // namespace pv
