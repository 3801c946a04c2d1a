#pragma once

class QWidget;

// The ideas of the story database in the Ideas dialog, and their changes back
// into it. The ideas belong to no screenplay: the open one stays as it is.
namespace pv {

class ScreenplayDocument;
class TfWIdeas;

// Problems reading the ideas are told in messages owned by `owner` first.
void ShowDatabaseIdeas(QWidget *owner, ScreenplayDocument &document, TfWIdeas &dialog);

} // namespace pv
