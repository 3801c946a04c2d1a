#include "app/dialogs/DialogFields.h"

#include "platform/qt/DialogService.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace pv {
namespace {

// The OK and Cancel row every dialog of the kit ends with: the names tests
// and scripts find, OK the default, each button's result, OK then Cancel at
// the right.
TEST(OkCancelRow, OkIsTheDefaultAndAcceptsCancelRejects)
{
    for (const char *clicked : {"btnOK", "btnCancel"}) {
        SCOPED_TRACE(clicked);
        QDialog dialog;
        const OkCancelRow row = MakeOkCancelRow(dialog);
        auto *layout = new QVBoxLayout(&dialog);
        layout->addLayout(row.layout);

        ASSERT_EQ(dialog.findChild<QPushButton *>("btnOK"), row.ok);
        ASSERT_EQ(dialog.findChild<QPushButton *>("btnCancel"), row.cancel);
        EXPECT_EQ(row.ok->text(), QStringLiteral("OK"));
        EXPECT_EQ(row.cancel->text(), QStringLiteral("Cancel"));
        EXPECT_TRUE(row.ok->isDefault());
        EXPECT_FALSE(row.cancel->isDefault());
        ASSERT_EQ(row.layout->count(), 3);
        EXPECT_NE(row.layout->itemAt(0)->spacerItem(), nullptr);
        EXPECT_EQ(row.layout->itemAt(1)->widget(), row.ok);
        EXPECT_EQ(row.layout->itemAt(2)->widget(), row.cancel);

        dialog.show();
        dialog.findChild<QPushButton *>(clicked)->click();
        EXPECT_FALSE(dialog.isVisible());
        const bool ok = QLatin1String(clicked) == QLatin1String("btnOK");
        EXPECT_EQ(dialog.result(), ok ? static_cast<int>(platform::ModalResult::Ok) : int(QDialog::Rejected));
    }
}

} // namespace
} // namespace pv
