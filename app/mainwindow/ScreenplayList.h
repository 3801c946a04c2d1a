#pragma once

#include "common/TextCase.h"

#include <QTreeWidget>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class QMenu;

// The list of screenplays on the left of the main window: name and genre of
// every screenplay the database holds that reads, or of those that match a
// search, sorted by name. Each row carries its screenplay's id. The list tells
// what the writer did with it; the window decides what that means.
namespace pv {

struct ObjectSpan;
class ScreenplayDocument;

class ScreenplayList final : public QTreeWidget
{
    Q_OBJECT
public:
    explicit ScreenplayList(QWidget *parent);

    // The screenplays of the document's database whose texts hold `find`
    // (every one for an empty `find`), the one with id `selectId` selected. A
    // refill after a save reads only the objects that changed.
    void Fill(const ScreenplayDocument &document, const QString &find, const std::string &selectId);

    // The ids of the selected rows, top to bottom.
    std::vector<std::string> SelectedIds() const;
    bool HasSelection() const { return !selectedItems().isEmpty(); }
    // Selects the row of the screenplay with this id alone (none when it is
    // not listed or the id is empty).
    void SelectId(const std::string &id);
    // The names shown, one a row.
    QStringList Names() const;
    // Shows new information of the selected screenplay in its row.
    void ShowSelected(const QString &name, const QString &genre);

    static std::string IdOf(const QTreeWidgetItem &item);
    // Selects the first row that shows the screenplay name `name` and gives its id.
    std::optional<std::string> SelectFirstNamed(const std::string &name);

signals:
    // The writer clicked the list (a row or empty space), or pressed Space,
    // Return or Enter in it: the selection is to be opened, or the screen
    // cleared when nothing is selected.
    void activated();
    void addRequested();
    void editRequested();
    void removeRequested();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // The focus changes only how the selected rows and the current row look.
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    struct Listed
    {
        bool readable = false;
        QString name;
        QString genre;
        std::optional<CaseFoldedText> searchText; // read at the first search
    };
    // An object is known again by its id, the document's mark of its text,
    // and, for a file holding one id twice, how many came before it.
    struct ObjectKey
    {
        std::string id;
        std::uint64_t load = 0;
        std::uint64_t change = 0;
        int occurrence = 0;
        bool operator==(const ObjectKey &) const = default;
    };
    struct ObjectKeyHash
    {
        std::size_t operator()(const ObjectKey &key) const;
    };
    using ListedObjects = std::unordered_map<ObjectKey, Listed, ObjectKeyHash>;

    Listed &ListedOf(const ScreenplayDocument &document, const ObjectSpan &span, ObjectKey key,
                     ListedObjects &listed);
    void BuildMenu();
    // Repaints the rows that look different with and without the focus.
    void RepaintFocusedLook();

    ListedObjects m_listed;
    QMenu *m_menu = nullptr;
};

} // namespace pv
