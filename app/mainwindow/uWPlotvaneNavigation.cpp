// The navigation bar over the section panels: the track bar whose position is
// the current entry, the 54 status boxes and the section labels.
#include "app/mainwindow/StatusBox.h"
#include "app/mainwindow/uWPlotvane.h"

#include "common/uPvReg.h"
#include "common/uPvcDir.h"
#include "platform/qt/Themes.h"
#include "common/upvcReg.h"
#include "common/uPvcStr.h"

#include <QBitmap>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTextEdit>
#include <QTreeWidget>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <span>

namespace pv {
namespace {

constexpr int kBoxSize = 15;
constexpr int kBoxTop = 15;

// Halves go to the even neighbour, as the layout arithmetic expects.
int RoundHalfEven(double value)
{
    return static_cast<int>(std::nearbyint(value));
}

int Right(const QWidget *widget)
{
    return widget->x() + widget->width();
}

// Left edge that centres `label` between A and B.
void CentreBetween(QLabel *label, int a, int b)
{
    label->move(a + (b - a) / 2 - label->width() / 2, label->y());
}

const QColor kFilled(0, 255, 0);
const QColor kEmpty(255, 0, 0);

} // namespace

void TfWPlotvane::ShowSectionPanel(int section)
{
    // The new panel first, so that the focus leaving a hidden one has somewhere to go.
    for (std::size_t i = 0; i < m_sectionPanels.size(); ++i)
        if (static_cast<int>(i) + 1 == section)
            m_sectionPanels[i]->setVisible(true);
    for (std::size_t i = 0; i < m_sectionPanels.size(); ++i)
        if (static_cast<int>(i) + 1 != section)
            m_sectionPanels[i]->setVisible(false);
}

void TfWPlotvane::LockEntries(bool locked)
{
    for (int index = 0; index < kEntryCount; ++index) {
        QTextEdit *entry = Entry(index);
        entry->setReadOnly(locked);
        // The first entry stays enabled, so that it can hold the focus.
        if (index > 0)
            entry->setEnabled(!locked);
    }
    m_btnIdeas->setEnabled(!locked);
    m_btnGuide->setEnabled(!locked);
}

void TfWPlotvane::UpdateStatusStrip()
{
    const QColor buttonFace = palette().color(QPalette::Button);
    for (int index = 0; index < kEntryCount && index < static_cast<int>(m_statusBoxes.size()); ++index) {
        StatusBox *box = m_statusBoxes[static_cast<std::size_t>(index)];
        if (!m_panTrack->isEnabled()) {
            box->SetColour(buttonFace);
            continue;
        }
        const bool filled = !Trim(Entry(index)->toPlainText().toStdString()).empty();
        box->SetColour(filled ? kFilled : kEmpty);
    }
}

void TfWPlotvane::CreateStatusBoxes()
{
    for (int tag = 1; tag <= kEntryCount; ++tag) {
        auto *box = new StatusBox(tag, m_panTrack);
        connect(box, &StatusBox::clicked, this, [this](int clicked) { MoveToEntry(clicked - 1); });
        box->show();
        m_statusBoxes.push_back(box);
    }
}

// Tab at the last entry of a section goes on to the next section, Shift+Tab at
// the first entry of a section goes back to the previous one.
bool TfWPlotvane::focusNextPrevChild(bool next)
{
    struct SectionStep
    {
        int from;
        int to;
    };
    static constexpr SectionStep forward[] = {{8, 9}, {3, 4}, {7, 8}, {21, 22}, {35, 36}, {49, 50}};
    static constexpr SectionStep back[] = {{4, 3}, {8, 7}, {9, 8}, {22, 21}, {36, 35}, {50, 49}};
    // Hiding a section panel also moves the focus on; that is no Tab of the writer's.
    const QVariant focused = focusWidget() ? focusWidget()->property("entryIndex") : QVariant();
    if (focused.isValid() && !m_switchingEntry) {
        for (const SectionStep &step : next ? std::span<const SectionStep>(forward)
                                            : std::span<const SectionStep>(back)) {
            if (focused.toInt() == step.from) {
                MoveToEntry(step.to);
                return true;
            }
        }
    }
    return QMainWindow::focusNextPrevChild(next);
}

// The entry under the mouse on the bar: the status box whose column holds x,
// from where the boxes really are.
std::optional<int> TfWPlotvane::EntryAtBarPoint(const QPoint &point) const
{
    if (m_statusBoxes.empty() || point.y() < m_statusBoxes.front()->y()
        || point.y() > m_sTrackBar1->geometry().bottom())
        return std::nullopt;
    const int first = m_statusBoxes.front()->x();
    const int last = m_statusBoxes.back()->x() + kBoxSize;
    if (point.x() < first - kBoxSize || point.x() > last + kBoxSize)
        return std::nullopt;
    int nearest = 0;
    for (std::size_t i = 0; i < m_statusBoxes.size(); ++i) {
        const int centre = m_statusBoxes[i]->x() + kBoxSize / 2;
        const int best = m_statusBoxes[static_cast<std::size_t>(nearest)]->x() + kBoxSize / 2;
        if (std::abs(point.x() - centre) < std::abs(point.x() - best))
            nearest = static_cast<int>(i);
    }
    return nearest;
}

void TfWPlotvane::MoveToEntry(int index)
{
    m_sTrackBar1->setValue(index);
}

void TfWPlotvane::MoveToSectionFromMenu(int index)
{
    if (!m_lvScreenPlays->selectedItems().isEmpty())
        MoveToEntry(index);
}

void TfWPlotvane::DoControllerResize(bool changeSize)
{
    if (!m_layoutReady)
        return;
    m_panTrack->setGeometry(13, m_panTrack->y(), m_sPanel2->width() - 26, m_panTrack->height());
    if (changeSize) {
        const QScreen *shown = screen();
        const bool wide = shown && width() >= 0.75 * shown->geometry().width();
        for (QLabel *label : m_sectionLabels) {
            QFont font = label->font();
            font.setPointSize(wide ? 10 : 8);
            label->setFont(font);
            label->adjustSize();
        }
    }
    QSlider *track = m_sTrackBar1;
    track->resize(m_panTrack->width() - track->x() - 54, track->height());
    const int gap = std::max(1, RoundHalfEven((track->width() - 825) / 54.0));
    int x = track->x() + kBoxSize;
    for (StatusBox *box : m_statusBoxes) {
        box->setGeometry(x, kBoxTop, kBoxSize, kBoxSize);
        x += kBoxSize + gap;
    }
    const auto box = [this](int tag) { return m_statusBoxes[static_cast<std::size_t>(tag - 1)]; };
    auto &[questions, archetypes, formula, orphan, wanderer, warrior, martyr] = m_sectionLabels;
    questions->move(box(1)->x(), questions->y());

    const int half = gap / 2;
    const int imageTop = track->y() + track->height()
                         - static_cast<int>(ParseInt64(DefaultIfEmpty(ReadUserSetting("top_shift"), "10"))
                                                .value_or(10));
    const int firstBoxOfImage[] = {5, 9, 10, 23, 37, 51};
    for (std::size_t i = 0; i < m_images.size(); ++i)
        m_images[i]->move(box(firstBoxOfImage[i])->x() - half, imageTop);
    archetypes->move(Right(m_images[0]), archetypes->y());
    formula->move(Right(m_images[1]), formula->y());

    CentreBetween(archetypes, Right(m_images[1]), m_images[0]->x());
    CentreBetween(orphan, Right(m_images[2]), m_images[3]->x());
    m_actLabels[0]->move(orphan->x(), m_actLabels[0]->y());
    CentreBetween(m_actLabels[1], Right(m_images[3]), m_images[4]->x());
    wanderer->move(m_actLabels[1]->x(), wanderer->y());
    CentreBetween(m_actLabels[2], Right(m_images[4]), m_images[5]->x());
    warrior->move(m_actLabels[2]->x(), warrior->y());
    CentreBetween(m_actLabels[3], Right(m_images[5]), m_panTrack->width());
    martyr->move(m_actLabels[3]->x(), martyr->y());

    track->resize(Right(box(kEntryCount)) + gap - track->x(), track->height());
    LoadSeparatorPictures();
    for (std::size_t i = 1; i < m_images.size(); ++i)
        m_images[i]->move(m_images[i]->x(), m_images[0]->y());
}

// The separators between the sections, drawn for a dark or a light look.
void TfWPlotvane::LoadSeparatorPictures()
{
    const bool dark = platform::IsDarkStyle(platform::CurrentStyleName());
    const char *names[] = {"i1", "i2", "i3", "i4", "i4", "i4"};
    for (std::size_t i = 0; i < m_images.size(); ++i) {
        const QString file = QString::fromStdString(GetProgramFolder()) + QString::fromLatin1(names[i])
                             + (dark ? QStringLiteral("d.bmp") : QStringLiteral(".bmp"));
        QPixmap picture;
        if (!picture.load(file))
            continue;
        // The colour of the bottom left corner is the see-through one.
        const QColor clear = picture.toImage().pixelColor(0, picture.height() - 1);
        picture.setMask(picture.createMaskFromColor(clear, Qt::MaskInColor));
        m_images[i]->setPixmap(picture);
        m_images[i]->resize(picture.size());
    }
}

} // namespace pv
