/*
 * The toolbar reads its saved layout and builds one hidden panel per tool, space or separator. It
 * then lays the panels out with LayOutToolbar and lets CutToolbar decide which fit the band; the
 * rest appear in the overflow button's menu. Resizes only schedule arranging on a zero-delay
 * single-shot timer, so a burst of resizes costs one pass, while Rebuild arranges at once. Clicks
 * on pictures and menu items come out as toolTriggered with the tool's id, and the right-click
 * menu offers customizing.
 */
#include "app/toolbar/QmToolbar.h"

#include "app/toolbar/ToolIconFile.h"
#include "app/toolbar/ToolTable.h"
#include "common/Settings.h"
#include "common/qt/QtText.h"
#include "common/qt/uPvcTheme.h"
#include "common/uPvcDir.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace pv {
namespace {

QString CustomizeCaption()
{
    return QStringLiteral("Customize Toolbar");
}

QString OverflowCaption()
{
    return QStringLiteral("More Tools");
}

QString SpaceCaption()
{
    return QStringLiteral("Space");
}

QString SeparatorCaption()
{
    return QStringLiteral("Separator");
}

// Separators share one name and spaces share another; a tool's name carries its id, so id 12 gives
// "tool12".
QString PanelName(int id)
{
    if (id == kToolSeparator)
        return QStringLiteral("toolSeparator");
    if (id == kToolSpace)
        return QStringLiteral("toolSpace");
    return QStringLiteral("tool%1").arg(id);
}

// The tool's picture from the program folder, else from the pictures built
// into the program; a space, or an id no picture has, shows none.
QPixmap ToolPixmap(int id, bool darkStyle, int toolbarStyle)
{
    if (id == kToolSpace)
        return {};
    const std::string file = ToolIconFolder(GetProgramFolder(), toolbarStyle) + ToolIconFileName(id, darkStyle);
    QPixmap picture;
    // A file in the program folder wins; the built-in picture is tried only when that file is
    // absent or unreadable and the id is a known tool.
    if (FileExists(file))
        picture.load(QtText(file));
    if (picture.isNull() && IsToolId(id))
        picture.load(QStringLiteral(":/toolbar/") + QtText(ToolIconFileName(id, darkStyle)));
    return picture;
}

} // namespace

ToolPicture::ToolPicture(int id, QWidget *parent) : QAbstractButton(parent), m_id(id)
{
    setObjectName(QStringLiteral("toolPicture%1").arg(id));
    // No focus, so clicking a tool leaves keyboard focus where it was.
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

void ToolPicture::SetPicture(const QPixmap &picture)
{
    m_picture = picture;
    update();
}

void ToolPicture::paintEvent(QPaintEvent *)
{
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Larger pictures shrink into the square; smaller ones keep their size, centred.
    QSize size = m_picture.deviceIndependentSize().toSize();
    // For example, a 48×48 picture in a 32×32 square is drawn at 32×32, while a 16×16 one stays
    // 16×16 in the middle.
    if (size.width() > width() || size.height() > height())
        size.scale(this->size(), Qt::KeepAspectRatio);
    QRect target(QPoint(), size);
    target.moveCenter(rect().center());
    painter.drawPixmap(target, m_picture);
}

QmToolbar::QmToolbar(QFrame *band)
    : QWidget(band), m_band(band), m_sbMenu(new QToolButton(this)), m_pmToolMenu(new QMenu(this)),
      m_pmToolbar(new QMenu(this)), m_arrangeTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("pToolBarCanvas"));
    setAutoFillBackground(true);
    auto *fill = new QVBoxLayout(band);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(this);

    m_sbMenu->setObjectName(QStringLiteral("sbMenu"));
    m_sbMenu->setText(QStringLiteral("\u00bb"));
    m_sbMenu->setToolTip(OverflowCaption());
    m_sbMenu->setAccessibleName(OverflowCaption());
    m_sbMenu->setAutoRaise(true);
    m_sbMenu->setFocusPolicy(Qt::NoFocus);
    m_sbMenu->setEnabled(false);
    connect(m_sbMenu, &QToolButton::clicked, this, &QmToolbar::ShowOverflowMenu);

    m_pmToolMenu->setObjectName(QStringLiteral("pmToolMenu"));
    m_pmToolbar->setObjectName(QStringLiteral("pmToolbar"));
    QAction *customize = m_pmToolbar->addAction(CustomizeCaption());
    customize->setObjectName(QStringLiteral("MenuItem1"));
    connect(customize, &QAction::triggered, this, &QmToolbar::customizeRequested);

    // Zero interval with a single shot: arranging runs once, after the events already queued.
    m_arrangeTimer->setSingleShot(true);
    m_arrangeTimer->setInterval(0);
    connect(m_arrangeTimer, &QTimer::timeout, this, &QmToolbar::Arrange);
}

void QmToolbar::Rebuild()
{
    BuildEntries();
    // The pending arrange is dropped because the immediate one below takes its place.
    m_arrangeTimer->stop();
    Arrange();
}

void QmToolbar::Clear()
{
    // Deleted later: the entry whose click led here may still be running.
    for (const Entry &entry : m_entries) {
        entry.panel->hide();
        entry.panel->deleteLater();
    }
    m_entries.clear();
    m_ids.clear();
    // The cut is reset along with the ids, and the overflow button is disabled, until the next
    // Arrange.
    m_cut = {};
    m_sbMenu->setEnabled(false);
}

bool QmToolbar::ArrangePending() const
{
    return m_arrangeTimer->isActive();
}

void QmToolbar::BuildEntries()
{
    Clear();
    // Marks the entries as built, so Arrange does not build them again.
    m_built = true;
    ++m_buildCount;
    m_showCaptions = ReadSetting(settings::kToolbarShowText);
    m_captionFont = font();
    m_captionFont.setPointSize(ReadSetting(settings::kToolbarFontSize));
    // The band's height follows the caption setting; the panels are laid out inside it.
    m_band->setFixedHeight(m_showCaptions ? kToolbarHeightWithCaptions : kToolbarHeightWithoutCaptions);
    const bool darkStyle = IsCurrentStyleDark();
    const int toolbarStyle = ReadSetting(settings::kToolbarStyle);
    m_ids = ToolbarLayoutIds(LoadToolbarLayout());
    m_entries.reserve(m_ids.size());
    for (const int id : m_ids)
        m_entries.push_back(id == kToolSeparator ? MakeSeparator() : MakeTool(id, darkStyle, toolbarStyle));
}

QmToolbar::Entry QmToolbar::MakeSeparator()
{
    Entry entry;
    entry.id = kToolSeparator;
    entry.panel = new QFrame(this);
    entry.panel->setObjectName(PanelName(kToolSeparator));
    entry.panel->setAccessibleName(SeparatorCaption());
    entry.panel->hide();
    // A single line on the panel's left edge.
    auto *line = new QFrame(entry.panel);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    // Two pixels wide and as tall as a tool picture.
    line->setGeometry(0, 0, 2, kToolPictureSize);
    return entry;
}

QmToolbar::Entry QmToolbar::MakeTool(int id, bool darkStyle, int toolbarStyle)
{
    Entry entry;
    entry.id = id;
    entry.panel = new QFrame(this);
    entry.panel->setObjectName(PanelName(id));
    entry.panel->hide();
    const QString caption = id == kToolSpace ? SpaceCaption() : QtText(ToolNameById(id));
    const QString hint = QtText(ToolHintById(id));
    entry.panel->setAccessibleName(caption);

    entry.picture = new ToolPicture(id, entry.panel);
    entry.picture->SetPicture(ToolPixmap(id, darkStyle, toolbarStyle));
    entry.picture->setToolTip(hint);
    entry.picture->setAccessibleName(caption);
    entry.picture->setAccessibleDescription(hint);
    // A space keeps a picture widget so its panel has the same shape, but the widget is disabled,
    // so clicking it emits nothing.
    entry.picture->setEnabled(id != kToolSpace);
    // The toolbar watches each picture so it can raise the panel's frame on hover.
    entry.picture->installEventFilter(this);
    connect(entry.picture, &ToolPicture::clicked, this, [this, id] { emit toolTriggered(id); });

    // Without captions no label exists, which Place checks for.
    if (m_showCaptions) {
        entry.caption = new QLabel(QtText(ToolCaptionText(id)), entry.panel);
        entry.caption->setObjectName(QStringLiteral("toolCaption%1").arg(id));
        entry.caption->setFont(m_captionFont);
        entry.caption->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        entry.caption->setToolTip(hint);
        entry.caption->setAccessibleName(caption);
    }
    return entry;
}

CaptionWidths QmToolbar::Measurers() const
{
    const QFontMetrics captionMetrics(m_captionFont);
    const QFontMetrics ownMetrics(font());
    const auto measure = [](const QFontMetrics &metrics) {
        // Each measurer holds its own copy of the metrics, so it stays valid after Measurers
        // returns.
        return [metrics](std::string_view text) {
            return metrics.horizontalAdvance(QtText(text));
        };
    };
    return {measure(captionMetrics), measure(ownMetrics)};
}

void QmToolbar::ScheduleArrange()
{
    if (!m_arrangeTimer->isActive())
        m_arrangeTimer->start();
}

void QmToolbar::Arrange()
{
    // A call that arrives while a pass is running is put off to the timer rather than nested.
    if (m_arranging) {
        ScheduleArrange();
        return;
    }
    m_arranging = true;
    // The first arrange builds the entries if Rebuild has not done so yet.
    if (!m_built)
        BuildEntries();
    ++m_arrangeCount;
    const ToolbarPanels laidOut = LayOutToolbar(m_ids, m_showCaptions, Measurers(), width());
    m_cut = CutToolbar(laidOut.panels, m_band->width());
    for (std::size_t position = 0; position < m_entries.size(); ++position) {
        const Entry &entry = m_entries[position];
        Place(entry, laidOut.panels[position]);
        // Panels the band cannot fit are hidden, though they still get their geometry.
        entry.panel->setVisible(m_cut.shown[position]);
    }
    // The overflow button sits on the right edge at full height and is raised above any panel
    // placed under it. It is enabled only when something was cut.
    m_sbMenu->setGeometry(width() - kOverflowButtonWidth, 0, kOverflowButtonWidth, height());
    m_sbMenu->setEnabled(m_cut.overflow);
    m_sbMenu->raise();
    m_arranging = false;
}

void QmToolbar::Place(const Entry &entry, const ToolPanel &panel)
{
    entry.panel->setGeometry(panel.left, panel.top, panel.width, panel.height);
    if (!entry.picture)
        return;
    // The picture is centred across the top of the panel; the caption fills the rest below
    // kToolCaptionTop.
    entry.picture->setGeometry((panel.width - kToolPictureSize) / 2, 0, kToolPictureSize, kToolPictureSize);
    if (entry.caption)
        entry.caption->setGeometry(0, kToolCaptionTop, panel.width, panel.height - kToolCaptionTop);
}

// The tools the width hides, in their order; a space has nothing to offer.
void QmToolbar::ShowOverflowMenu()
{
    // The menu is rebuilt from the current cut at each showing; old actions are removed and
    // deleted later.
    for (QAction *old : m_pmToolMenu->actions()) {
        m_pmToolMenu->removeAction(old);
        old->deleteLater();
    }
    for (std::size_t position = m_cut.firstHidden; position < m_ids.size(); ++position) {
        const int id = m_ids[position];
        if (id == kToolSeparator) {
            m_pmToolMenu->addSeparator();
        } else if (id != kToolSpace) {
            QAction *item = m_pmToolMenu->addAction(QtText(ToolNameById(id)));
            item->setObjectName(QStringLiteral("toolMenu%1").arg(id));
            item->setToolTip(QtText(ToolHintById(id)));
            connect(item, &QAction::triggered, this, [this, id] { emit toolTriggered(id); });
        }
    }
    // Pops up just under the button's bottom-left corner.
    m_pmToolMenu->popup(m_sbMenu->mapToGlobal(QPoint(0, m_sbMenu->height())));
}

void QmToolbar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Merged with any arrange already pending.
    ScheduleArrange();
}

void QmToolbar::contextMenuEvent(QContextMenuEvent *event)
{
    // The right-click menu holds the customize command.
    m_pmToolbar->popup(event->globalPos());
}

bool QmToolbar::eventFilter(QObject *watched, QEvent *event)
{
    const auto *picture = qobject_cast<ToolPicture *>(watched);
    if (picture && (event->type() == QEvent::Enter || event->type() == QEvent::Leave)) {
        // Enter raises the panel's frame and Leave removes it; the event is still passed on, not
        // consumed.
        if (auto *panel = qobject_cast<QFrame *>(picture->parentWidget()))
            panel->setFrameStyle(event->type() == QEvent::Enter ? QFrame::Panel | QFrame::Raised : QFrame::NoFrame);
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace pv
