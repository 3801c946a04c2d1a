#pragma once

#include "app/document/IdeaLines.h"

#include <QDialog>

#include <functional>
#include <string>
#include <utility>
#include <vector>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The Ideas dialog: every idea of the story database in a list sorted by its
// text, with search, add, edit and delete. What the writer changes is kept in
// the dialog and goes into the database when the dialog is confirmed; a store
// that fails is told, and the dialog stays open with the changes.
namespace pv {

class TEditEx;
class TfIdeasPrint;
class TfWNewIdea;

class TfWIdeas : public QDialog
{
    Q_OBJECT
public:
    explicit TfWIdeas(QWidget *parent);

    // What confirming does with the changes: stores them, taking off `changes`
    // what it did; on failure the reason, and the ids the added ideas got so far.
    struct Stored
    {
        bool ok = true;
        std::string error;
        std::vector<std::pair<std::size_t, std::string>> addedIds; // by place among the lines
    };
    using StoreChanges = std::function<Stored(const std::vector<IdeaLine> &lines, IdeaChangeLists &changes)>;

    // Fills the dialog from idea lines and runs it. On 1 (OK, or Yes to the
    // closing question) the changes were stored by `store` and `lines` holds
    // the ideas as they now stand; otherwise `lines` is left as it was.
    int ShowIdeasDialog(std::string &lines, StoreChanges store);

    // An idea was added, edited or deleted since the dialog was filled.
    bool IdeasChanged() const { return m_ideasChanged; }

    // The widths of the list's three columns, as "idea_columns" keeps them.
    std::vector<int> ColumnWidths() const;

    // Cancel, Escape and the close box: after changes the writer is asked
    // whether to save them; Yes confirms, No throws them away.
    void reject() override;

private:
    void FormCreate();
    void BuildWindow();
    void Fill(const std::vector<IdeaLine> &ideas);
    // The rows in the order of their text, whatever column the list shows
    // them sorted by: new ideas take their ids in this order.
    std::vector<QTreeWidgetItem *> RowsByText() const;
    std::vector<IdeaLine> Lines() const;
    void Confirm();
    void edtSearchKeyUp();
    void lvIdeasClick();
    void sSpeedButton1Click();
    void sSpeedButton2Click();
    void sbtnEditIdeaClick();
    void sbtnPrintClick();
    void ShowIdea(const IdeaLine &idea);
    QWidget *FormOwner();
    TfWNewIdea &NewIdeaDialog();
    TfIdeasPrint &IdeasPrint();

    TEditEx *m_edtSearch = nullptr;
    QTreeWidget *m_lvIdeas = nullptr;
    QPushButton *m_sSpeedButton1 = nullptr;
    QPushButton *m_sSpeedButton2 = nullptr;
    QPushButton *m_sbtnEditIdea = nullptr;
    QPushButton *m_sbtnPrint = nullptr;
    QComboBox *m_cmbType = nullptr;
    QPlainTextEdit *m_memoIdea = nullptr;
    QLineEdit *m_edtDate = nullptr;
    QComboBox *m_cmbGenre = nullptr;
    QPushButton *m_sBitBtn1 = nullptr;
    QPushButton *m_sBitBtn2 = nullptr;

    TfWNewIdea *m_newIdea = nullptr;
    TfIdeasPrint *m_ideasPrint = nullptr;
    StoreChanges m_store;
    IdeaChangeLists m_changes;
    bool m_ideasChanged = false;
};

} // namespace pv
