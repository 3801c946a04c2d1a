#pragma once

#include "app/toolbar/ToolCfgModel.h"

#include <QDialog>
#include <QIcon>

#include <array>
#include <optional>
#include <string>

class QCheckBox;
class QComboBox;
class QListWidget;
class QString;

// The toolbar configuration: which tools the toolbar shows and in which
// order, captions under the pictures and their size. The dialog collects the
// writer's choice; storing it is the caller's business, except the caption
// size, which is stored the moment it is picked.
namespace pv {

class ToolCfgListView;

// Shows the "W" (white, for dark looks) or the "D" picture of `form` named
// base name + "W" / "D" and hides the other; nothing changes unless both exist.
void ShowThemedPicture(QWidget &form, const QString &baseName, bool dark);

class TfToolCfg : public QDialog
{
    Q_OBJECT
public:
    // "Reset to default buttons"; OK and Cancel give platform::ModalResult.
    static constexpr int kResetResult = 3;

    explicit TfToolCfg(QWidget *parent);

    std::string LayoutText() const { return m_model.LayoutText(); }
    bool ShowIconText() const;
    bool SmallIcons() const;

    // Cancel and the close box give Cancel's result, which the caller reads.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    void bAddClick();
    void bRemoveClick();
    // Named as the form names them: bMoveDown moves the selection up, bMoveUp down.
    void bMoveDownClick();
    void bMoveUpClick();
    void cmbToolSizeChange(int index);
    void lvCurrentDragDrop(std::optional<std::size_t> beforeRow);
    void lvAvailableDragDrop();

    QWidget *BuildArrows();
    // The widgets' selection into the model before a command, the model's rows
    // back into the widgets after it.
    void TakeSelection();
    void ShowRows(std::optional<std::size_t> currentRowToShow = std::nullopt);
    void FillList(QListWidget &list, const ToolCfgRows &rows);
    QIcon ToolIcon(const ToolCfgRow &row) const;

    ToolCfgModel m_model;
    std::array<QIcon, 9> m_toolIcons;
    ToolCfgListView *m_lvAvailable = nullptr;
    ToolCfgListView *m_lvCurrent = nullptr;
    QCheckBox *m_cbText = nullptr;
    QCheckBox *m_cbSmall = nullptr;
    QComboBox *m_cmbToolSize = nullptr;
};

} // namespace pv
