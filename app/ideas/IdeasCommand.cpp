/*
 * Reads the story database's ideas through the document and tells each reading problem in a
 * message. It then runs the Ideas dialog on their text form, and confirming hands the dialog's
 * lines and change lists back to the document to store.
 */
#include "app/ideas/IdeasCommand.h"

#include "app/document/ScreenplayDocument.h"
#include "app/ideas/uWIdeas.h"

#include "common/qt/uPvcSys.h"

#include <string>
#include <vector>

namespace pv {

void ShowDatabaseIdeas(QWidget *owner, ScreenplayDocument &document, TfWIdeas &dialog)
{
    std::vector<std::string> problems;
    std::vector<IdeaLine> ideas;
    for (const TPlotvane_Idea &idea : document.Ideas(&problems))
        ideas.push_back({idea.sID, idea.sType, idea.sDate, idea.sNotes});
    for (const std::string &problem : problems)
        ShowOwnedInfoMessage(owner, QString::fromStdString(problem));
    std::string lines = IdeaLinesText(ideas);
    // Only three things of the document's result go back to the dialog: whether the store
    // succeeded, its error text, and the ids the new ideas got.
    dialog.ShowIdeasDialog(lines, [&document](const std::vector<IdeaLine> &changed, IdeaChangeLists &changes) {
        const ScreenplayDocument::IdeaStoring stored = document.StoreIdeaChanges(changed, changes);
        return TfWIdeas::Stored{stored.ok, stored.error, stored.addedIds};
    });
}

} // namespace pv
