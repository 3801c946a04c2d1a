#pragma once

#include "app/guide/GuideFields.h"
#include "storydb/uWPlotvane_Type.h"

#include <QDialog>

#include <array>
#include <functional>
#include <string>

class QAction;
class QMenuBar;
class QScrollArea;
class QTextEdit;

// The Guide window: the 44 beats of the open screenplay in one long page under
// the section titles and page ranges of a feature script. It shows and edits
// texts; taking them into the screenplay is the main window's business.
namespace pv {

class TfWGuide : public QDialog
{
    Q_OBJECT
public:
    explicit TfWGuide(QWidget *parent);

    // Fills the 44 fields from a record and runs the window modally. When the
    // writer closes it after a change, `mayClose` is asked first (it asks the
    // writer what becomes of the texts); false keeps the window open.
    void ShowGuide(const TPlotvane_Data &record, std::function<bool()> mayClose = {});

    // The writer changed something: released a key in a field, or changed a
    // field's text in any other way (a paste from the menu, a drop).
    bool GuideChanged() const;

    // The fields' texts into the record's beats, in the form the entries store.
    void TakeTexts(TPlotvane_Data &record) const;

    // What File > Print runs: the Guide sheet of the screenplay as last stored.
    void SetPrintGuide(std::function<void()> printGuide);
    void Print1Click();

    QTextEdit *Field(int place) const { return m_fields.at(static_cast<std::size_t>(place)); }

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildWindow();
    void PlaceWindow();
    void FormShow();
    void FormClose();
    std::string FieldText(int place) const;

    QMenuBar *m_MainMenu1 = nullptr;
    QAction *m_Print1 = nullptr;
    QAction *m_Exit1 = nullptr;
    QScrollArea *m_sScrollBox1 = nullptr;
    std::array<QTextEdit *, kGuideFieldCount> m_fields{};
    std::array<std::string, kGuideFieldCount> m_filled;
    std::function<void()> m_printGuide;
    std::function<bool()> m_mayClose;
    bool m_guideChanged = false;
};

} // namespace pv
