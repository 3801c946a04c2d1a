#pragma once

#include "app/toolbar/ToolbarArrangement.h"

#include <QAbstractButton>
#include <QPixmap>
#include <QWidget>

#include <vector>

class QFrame;
class QLabel;
class QMenu;
class QTimer;
class QToolButton;

namespace pv {

// A tool's picture: clicked like a button, drawn without a button's frame.
class ToolPicture : public QAbstractButton
{
    Q_OBJECT
public:
    ToolPicture(int id, QWidget *parent);

    int Tag() const { return m_id; }
    const QPixmap &Picture() const { return m_picture; }
    void SetPicture(const QPixmap &picture);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_id;
    QPixmap m_picture;
};

// The main window's toolbar canvas ("pToolBarCanvas"), filling the band
// "pToolbar": one panel per entry of the layout setting, arranged to the
// band's width, the tools that do not fit hidden behind the overflow button
// "sbMenu" at the right. Widgets are made only when the settings or the look
// may have changed (Rebuild); a change of width only moves and hides them,
// once per pass of the event loop however many resizes arrive.
class QmToolbar : public QWidget
{
    Q_OBJECT
public:
    explicit QmToolbar(QFrame *band);

    // Builds the entries afresh from the settings and the look in force and arranges them.
    void Rebuild();

    // For the benchmark: how often the entries were built and arranged.
    int BuildCount() const { return m_buildCount; }
    int ArrangeCount() const { return m_arrangeCount; }
    bool ArrangePending() const;

signals:
    // A tool was clicked or chosen from the overflow menu.
    void toolTriggered(int id);
    // "Customize Toolbar" of the toolbar's own menu.
    void customizeRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    // Hovering a picture raises its panel.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Entry
    {
        int id = 0;
        QFrame *panel = nullptr;
        ToolPicture *picture = nullptr; // tools and spaces
        QLabel *caption = nullptr;      // tools and spaces, with captions shown
    };

    // Removes every entry.
    void Clear();
    void BuildEntries();
    Entry MakeSeparator();
    Entry MakeTool(int id, bool darkStyle, int toolbarStyle);
    void ScheduleArrange();
    void Arrange();
    void Place(const Entry &entry, const ToolPanel &panel);
    void ShowOverflowMenu();
    CaptionWidths Measurers() const;

    QFrame *m_band;
    QToolButton *m_sbMenu;
    QMenu *m_pmToolMenu;
    QMenu *m_pmToolbar;
    QTimer *m_arrangeTimer;
    std::vector<Entry> m_entries;
    std::vector<int> m_ids;
    bool m_showCaptions = true;
    QFont m_captionFont;
    ToolbarCut m_cut;
    bool m_built = false;
    bool m_arranging = false;
    int m_buildCount = 0;
    int m_arrangeCount = 0;
};

} // namespace pv
