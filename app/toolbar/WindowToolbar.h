#pragma once

class QFrame;
class QString;
class QWidget;

// The main window's toolbar and what the writer chooses for it: the tools,
// their captions and size (Customize Toolbar), and the program's look
// (Themes), which the toolbar's pictures follow. The canvas says which tool
// was clicked; running it is the window's business.
namespace pv {

class QmToolbar;
class TfSkin;
class TfToolCfg;

class WindowToolbar
{
public:
    // The canvas fills `band`; questions and messages belong to `window`.
    WindowToolbar(QFrame &band, QWidget &window);

    QmToolbar &Canvas() { return *m_canvas; }
    // Builds the toolbar afresh from its settings and arranges it to the band's width.
    void Rebuild();
    // The writer's choice of tools, captions and caption size, stored and put on the toolbar.
    void Customize(TfToolCfg &dialog);
    // The program's look, previewed in the chooser, kept and stored with OK,
    // the look on screen before it back with Cancel.
    void ChooseTheme(TfSkin &dialog);

private:
    // Stores and applies the chooser's pick; a failed store is told once.
    void KeepTheme(const QString &chosen);

    QWidget &m_window;
    QmToolbar *m_canvas; // a child of the band
};

} // namespace pv
