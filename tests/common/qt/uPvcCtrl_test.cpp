/*
 * Tests CloneControl, which builds a new widget of the source's exact class in the source's
 * parent. The copy takes the source's geometry, frame, cursor, palette, style sheet, dynamic
 * properties, text and shown state, but not its object name or its signal connections. StatusBox
 * is a QFrame subclass with an invokable constructor, so it can be made through the meta-object
 * system. A QPushButton and a null source both yield null. The fixture's m_track is the parent of
 * every source and copy, so freeing it at the end of a test frees them too.
 */
#include "common/qt/uPvcCtrl.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace pv {
namespace {

// A status box as the main window might declare it: its own class, made
// through the meta-object system, with a signal of its own.
class StatusBox : public QFrame
{
    Q_OBJECT
public:
    // The constructor is Q_INVOKABLE and takes the parent, which lets the meta-object system
    // construct the class. Q_OBJECT here is why the moc output is included at the end of the file.
    Q_INVOKABLE explicit StatusBox(QWidget *parent = nullptr) : QFrame(parent) {}

signals:
    // Connected on the source only, then emitted on the copy, to show that connections are not
    // cloned.
    void clicked();
};

class CloneControlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_track = std::make_unique<QWidget>();
        m_track->setObjectName("panTrack");
        m_track->resize(900, 60);
    }

    // Owned here; Qt's parent-child ownership deletes the sources and copies along with it.
    std::unique_ptr<QWidget> m_track;
};

TEST_F(CloneControlTest, CopyIsANamelessTwinInTheSameParent)
{
    auto *source = new StatusBox(m_track.get());
    source->setObjectName("panStatus");
    source->setGeometry(20, 2, 15, 15);
    source->setFrameShape(QFrame::Box);
    source->setCursor(Qt::PointingHandCursor);
    source->setAutoFillBackground(true);
    QPalette lime = source->palette();
    lime.setColor(QPalette::Window, Qt::green);
    source->setPalette(lime);
    source->setStyleSheet("border: 1px solid black;");
    source->setProperty("Tag", 7);
    // The source is hidden on purpose, so the copy's isHidden shows that the hidden state was
    // carried over.
    source->hide();
    bool sourceHandlerRan = false;
    QObject::connect(source, &StatusBox::clicked, [&sourceHandlerRan] { sourceHandlerRan = true; });

    QWidget *copy = CloneControl(source);
    ASSERT_NE(copy, nullptr);
    auto *box = qobject_cast<StatusBox *>(copy);
    ASSERT_NE(box, nullptr) << "same class, not a plain frame";

    EXPECT_EQ(copy->parentWidget(), m_track.get());
    // The copy has no name while the source keeps its own.
    EXPECT_TRUE(copy->objectName().isEmpty());
    EXPECT_EQ(source->objectName(), QStringLiteral("panStatus"));
    EXPECT_EQ(copy->geometry(), source->geometry());
    EXPECT_EQ(box->frameShape(), QFrame::Box);
    EXPECT_EQ(copy->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_TRUE(copy->autoFillBackground());
    EXPECT_EQ(copy->palette().color(QPalette::Window), QColor(Qt::green));
    EXPECT_EQ(copy->styleSheet(), source->styleSheet());
    EXPECT_EQ(copy->property("Tag"), QVariant(7));
    EXPECT_TRUE(copy->isHidden());

    emit box->clicked();
    EXPECT_FALSE(sourceHandlerRan) << "handlers belong to the source only";
}

TEST_F(CloneControlTest, LabelKeepsItsTextAndShownStateAndFollowsThemeChanges)
{
    auto *source = new QLabel("x", m_track.get());
    source->setObjectName("lblCaption");
    source->setAlignment(Qt::AlignCenter);
    // The parent is shown before cloning. A child added to a shown parent stays hidden unless it
    // is shown, so a visible copy proves CloneControl showed it.
    m_track->show();

    QWidget *copy = CloneControl(source);
    auto *label = qobject_cast<QLabel *>(copy);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("x"));
    EXPECT_EQ(source->text(), QStringLiteral("x"));
    EXPECT_EQ(label->alignment(), Qt::AlignCenter);
    EXPECT_TRUE(label->isVisible()) << "a new child of a shown parent would stay hidden";

    // The palette was never set on the source, so the copy must still inherit.
    QPalette dark = m_track->palette();
    // Only the parent's palette changes. The copy follows it because it never had a palette set
    // explicitly and still inherits.
    dark.setColor(QPalette::WindowText, Qt::yellow);
    m_track->setPalette(dark);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::yellow));
}

TEST_F(CloneControlTest, NothingOrAClassItCannotMakeCreatesNothing)
{
    auto *button = new QPushButton("OK", m_track.get());
    // The child count is taken first, so a refused clone is seen to leave no stray child behind.
    const auto childrenBefore = m_track->children().size();

    EXPECT_EQ(CloneControl(nullptr), nullptr);
    EXPECT_EQ(CloneControl(button), nullptr);
    EXPECT_EQ(m_track->children().size(), childrenBefore);
}

} // namespace
} // namespace pv

#include "uPvcCtrl_test.moc"
