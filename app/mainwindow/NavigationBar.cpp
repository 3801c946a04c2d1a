#include "app/mainwindow/NavigationBar.h"

#include "app/mainwindow/StatusBox.h"
#include "common/qt/QtText.h"
#include "common/Settings.h"
#include "common/uPvcDir.h"

#include <QBitmap>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyleOptionSlider>

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace pv {
namespace {

constexpr int kLargestBox = 15;
// Small enough that the narrowest bar, and with it the window, fits a screen
// 800 pixels wide with the window manager's frame around it.
constexpr int kSmallestBox = 7;
constexpr int kLargestGap = 12;
constexpr int kBoxTop = 15;
constexpr int kTrackTop = 23;
constexpr int kTrackHeight = 33;
constexpr int kActLabelTop = 60;
constexpr int kSectionLabelTop = 75;
constexpr int kMargin = 12;
// Room on each side of a separator picture, and around a label wider than its boxes.
constexpr int kSeparatorRoom = 4;
constexpr int kLabelRoom = 8;
constexpr int kLargeLabelPoints = 10;
constexpr int kSmallLabelPoints = 8;
constexpr int kActLabelPoints = 8;

const QColor &FilledColour()
{
    static const QColor colour(0, 255, 0);
    return colour;
}

const QColor &EmptyColour()
{
    static const QColor colour(255, 0, 0);
    return colour;
}

// A label that moves the window to its section when clicked.
class SectionLabel final : public QLabel
{
public:
    SectionLabel(std::string_view name, std::string_view text, int points, bool bold, QWidget *parent,
                 std::function<void()> clicked)
        : QLabel(QtText(text), parent), m_clicked(std::move(clicked))
    {
        setObjectName(QtText(name));
        setCursor(Qt::PointingHandCursor);
        setAlignment(Qt::AlignHCenter);
        SetPoints(points, bold);
    }

    void SetPoints(int points, bool bold)
    {
        QFont font = this->font();
        font.setPointSize(points);
        font.setBold(bold);
        setFont(font);
        adjustSize();
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_clicked();
        QLabel::mouseReleaseEvent(event);
    }

private:
    std::function<void()> m_clicked;
};

int CentreOf(const QWidget *widget)
{
    return widget->x() + widget->width() / 2;
}

} // namespace

// ---- the track ---------------------------------------------------------------

NavigationTrack::NavigationTrack(QWidget *parent) : QSlider(Qt::Horizontal, parent)
{
    setObjectName(QStringLiteral("sTrackBar1"));
    setRange(0, kEntryCount - 1);
    setTickPosition(QSlider::NoTicks);
    // It only shows the position; the mouse goes to the bar underneath.
    setEnabled(false);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(QStringLiteral("Current entry"));
}

void NavigationTrack::SetHandleCentres(std::vector<int> centres)
{
    m_centres = std::move(centres);
    update();
}

int NavigationTrack::HandleLength() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->pixelMetric(QStyle::PM_SliderLength, &option, this);
}

void NavigationTrack::paintEvent(QPaintEvent *event)
{
    if (m_centres.size() != static_cast<std::size_t>(kEntryCount)) {
        QSlider::paintEvent(event);
        return;
    }
    // The style places the handle in proportion to the position: counted in
    // pixels over a travel of as many pixels, it lands under the entry's box.
    QStyleOptionSlider option;
    initStyleOption(&option);
    const int handle = HandleLength();
    option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
    option.minimum = 0;
    option.maximum = std::max(1, width() - handle);
    option.sliderPosition = option.sliderValue =
        std::clamp(m_centres[static_cast<std::size_t>(value())] - handle / 2, 0, option.maximum);
    QPainter painter(this);
    style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);
}

// ---- the bar -----------------------------------------------------------------

// Where everything stands for one width: the sections one after the other, each
// as wide as its boxes or its label, whichever is wider, with room for a
// separator picture between every two.
struct NavigationBar::Geometry
{
    int boxSize = kLargestBox;
    int gap = 1;
    std::array<int, kEntryCount> boxLeft{};
    std::array<int, kSectionCount> sectionLeft{};
    std::array<int, kSectionCount> sectionRight{};
    int width = 0; // what it all takes, margins included
};

NavigationBar::NavigationBar(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("panTrack"));
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    setEnabled(false);
    setAccessibleName(QStringLiteral("Navigation bar"));

    // Pictures first: the labels and boxes made after them lie on top.
    for (const SectionInfo &section : Sections()) {
        if (section.separatorPicture.empty())
            continue;
        auto *picture = new QLabel(this);
        picture->setObjectName(QStringLiteral("Image%1").arg(section.number - 1));
        picture->setAttribute(Qt::WA_TransparentForMouseEvents);
        picture->resize(0, 0); // no room taken until its picture is there
        m_pictures[static_cast<std::size_t>(section.number - 1)] = picture;
    }
    m_track = new NavigationTrack(this);
    m_track->setGeometry(40, kTrackTop, 664, kTrackHeight);

    auto *panStatus = new QFrame(this);
    panStatus->setObjectName(QStringLiteral("panStatus"));
    panStatus->setGeometry(0, 2, kLargestBox, kLargestBox);
    panStatus->hide();

    for (const SectionInfo &section : Sections()) {
        const int first = section.firstEntry;
        const auto at = static_cast<std::size_t>(section.number - 1);
        m_sectionLabels[at] = new SectionLabel(section.labelName, section.labelText, kSmallLabelPoints, true,
                                               this, [this, first] { emit sectionPicked(first); });
        if (!section.actLabelName.empty())
            m_actLabels[at] = new SectionLabel(section.actLabelName, section.actLabelText, kActLabelPoints,
                                               false, this, [this, first] { emit sectionPicked(first); });
    }
    for (int tag = 1; tag <= kEntryCount; ++tag) {
        auto *box = new StatusBox(tag, this);
        box->setAccessibleName(QtText(Entries()[static_cast<std::size_t>(tag - 1)].label));
        connect(box, &StatusBox::clicked, this, [this](int clicked) { emit entryPicked(clicked - 1); });
        m_boxes.push_back(box);
    }
    ShowFilled(m_filled);
}

void NavigationBar::ShowFilled(const std::array<bool, kEntryCount> &filled)
{
    m_filled = filled;
    const bool off = !isEnabledTo(parentWidget());
    const QColor buttonFace = palette().color(QPalette::Button);
    for (std::size_t index = 0; index < m_boxes.size(); ++index)
        m_boxes[index]->SetColour(off ? buttonFace : filled[index] ? FilledColour() : EmptyColour());
}

NavigationBar::Geometry NavigationBar::Plan(int boxSize, int gap) const
{
    Geometry plan;
    plan.boxSize = boxSize;
    plan.gap = gap;
    int x = kMargin;
    for (const SectionInfo &section : Sections()) {
        const auto at = static_cast<std::size_t>(section.number - 1);
        if (const QLabel *picture = m_pictures[at])
            x += std::max(gap, picture->width() + 2 * kSeparatorRoom);
        const int count = section.lastEntry - section.firstEntry + 1;
        const int boxes = count * boxSize + (count - 1) * gap;
        int label = m_sectionLabels[at]->width();
        if (const QLabel *act = m_actLabels[at])
            label = std::max(label, act->width());
        const int slot = std::max(boxes, label + kLabelRoom);
        plan.sectionLeft[at] = x;
        plan.sectionRight[at] = x + slot;
        int boxX = x + (slot - boxes) / 2;
        for (int index = section.firstEntry; index <= section.lastEntry; ++index) {
            plan.boxLeft[static_cast<std::size_t>(index)] = boxX;
            boxX += boxSize + gap;
        }
        x += slot;
    }
    plan.width = x + kMargin;
    return plan;
}

void NavigationBar::LayOut(bool largeLabels)
{
    m_largeLabels = largeLabels;
    // Large labels only where they fit; the narrowest bar has small ones.
    for (const bool large : {largeLabels, false}) {
        for (QLabel *label : m_sectionLabels)
            static_cast<SectionLabel *>(label)->SetPoints(large ? kLargeLabelPoints : kSmallLabelPoints, true);
        // The widest spacing that fits; in a narrow bar the boxes shrink too.
        std::optional<Geometry> plan;
        for (int boxSize = kSmallestBox; boxSize <= kLargestBox; ++boxSize)
            for (int gap = 1; gap <= kLargestGap; ++gap)
                if (const Geometry candidate = Plan(boxSize, gap); candidate.width <= width())
                    plan = candidate;
        if (plan || !large) {
            Place(plan.value_or(Plan(kSmallestBox, 1)));
            return;
        }
    }
}

void NavigationBar::Place(const Geometry &plan)
{
    for (std::size_t index = 0; index < m_boxes.size(); ++index)
        m_boxes[index]->setGeometry(plan.boxLeft[index], kBoxTop, plan.boxSize, plan.boxSize);

    // The track runs from the first box to the last, its handle under each in turn.
    const int handle = m_track->HandleLength();
    const int firstCentre = plan.boxLeft.front() + plan.boxSize / 2;
    const int lastCentre = plan.boxLeft.back() + plan.boxSize / 2;
    m_track->setGeometry(firstCentre - handle / 2, kTrackTop, lastCentre - firstCentre + handle, kTrackHeight);
    std::vector<int> centres;
    for (int left : plan.boxLeft)
        centres.push_back(left + plan.boxSize / 2 - m_track->x());
    m_track->SetHandleCentres(std::move(centres));

    const int pictureTop = m_track->y() + m_track->height() - ReadSetting(settings::kTopShift);
    for (const SectionInfo &section : Sections()) {
        const auto at = static_cast<std::size_t>(section.number - 1);
        const int centre = (plan.sectionLeft[at] + plan.sectionRight[at]) / 2;
        QLabel *label = m_sectionLabels[at];
        label->move(centre - label->width() / 2, kSectionLabelTop);
        if (QLabel *act = m_actLabels[at])
            act->move(centre - act->width() / 2, kActLabelTop);
        // A separator stands halfway between the last box of one section and
        // the first of the next.
        if (QLabel *picture = m_pictures[at]) {
            const int border = (plan.sectionRight[at - 1] + plan.sectionLeft[at]) / 2;
            picture->move(border - picture->width() / 2, pictureTop);
        }
    }
}

int NavigationBar::NarrowestWidth() const
{
    // Measured with the small labels, whatever the bar shows now.
    std::array<int, kSectionCount> shown{};
    for (std::size_t at = 0; at < m_sectionLabels.size(); ++at) {
        shown[at] = m_sectionLabels[at]->font().pointSize();
        static_cast<SectionLabel *>(m_sectionLabels[at])->SetPoints(kSmallLabelPoints, true);
    }
    const int width = Plan(kSmallestBox, 1).width;
    for (std::size_t at = 0; at < m_sectionLabels.size(); ++at)
        static_cast<SectionLabel *>(m_sectionLabels[at])->SetPoints(shown[at], true);
    return width;
}

void NavigationBar::LoadPictures(bool dark)
{
    for (const SectionInfo &section : Sections()) {
        QLabel *picture = m_pictures[static_cast<std::size_t>(section.number - 1)];
        if (!picture)
            continue;
        const QString file = QString::fromStdString(GetProgramFolder()) + QtText(section.separatorPicture)
                             + (dark ? QStringLiteral("d.bmp") : QStringLiteral(".bmp"));
        QPixmap image;
        if (!image.load(file)) {
            picture->clear();
            picture->resize(0, 0);
            continue;
        }
        // The colour of the bottom left corner is the see-through one.
        const QColor clear = image.toImage().pixelColor(0, image.height() - 1);
        image.setMask(image.createMaskFromColor(clear, Qt::MaskInColor));
        picture->setPixmap(image);
        picture->resize(image.size());
    }
}

std::optional<int> NavigationBar::EntryAt(const QPoint &point) const
{
    if (m_boxes.empty() || point.y() < m_boxes.front()->y() || point.y() > m_track->geometry().bottom())
        return std::nullopt;
    const int size = m_boxes.front()->width();
    if (point.x() < m_boxes.front()->x() - size || point.x() > m_boxes.back()->x() + 2 * size)
        return std::nullopt;
    const auto nearest = std::min_element(m_boxes.begin(), m_boxes.end(), [&](const StatusBox *a, const StatusBox *b) {
        return std::abs(point.x() - CentreOf(a)) < std::abs(point.x() - CentreOf(b));
    });
    return static_cast<int>(nearest - m_boxes.begin());
}

void NavigationBar::mouseMoveEvent(QMouseEvent *event)
{
    // Dragging with the left button walks the entries.
    if (event->buttons() & Qt::LeftButton)
        if (const auto index = EntryAt(event->position().toPoint()))
            emit entryPicked(*index);
    QFrame::mouseMoveEvent(event);
}

void NavigationBar::mouseReleaseEvent(QMouseEvent *event)
{
    // Releasing any button over the boxes picks one.
    if (const auto index = EntryAt(event->position().toPoint()))
        emit entryPicked(*index);
    QFrame::mouseReleaseEvent(event);
}

void NavigationBar::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    LayOut(m_largeLabels);
}

void NavigationBar::changeEvent(QEvent *event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::PaletteChange)
        ShowFilled(m_filled);
}

} // namespace pv
