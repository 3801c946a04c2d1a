#include "app/dialogs/DialogFields.h"

#include "common/uPvcDate.h"
#include "platform/qt/DialogService.h"

#include <QDateEdit>
#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <string>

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

// A whole date typed over a selected one replaces it whole, whichever part of
// the field the caret stood in, in the locale's form: a separator typed after
// a part that was full already ends that part, it does not skip the next one.
TEST(OptionalDateEditTest, ADateTypedOverTheSelectedOneReplacesItWhole)
{
    const struct
    {
        const char *format;
        const char *typed;
        QDate expected;
    } cases[] = {
        {"MM/dd/yyyy", "3/14/2027", QDate(2027, 3, 14)},
        {"MM/dd/yyyy", "03/04/2027", QDate(2027, 3, 4)},
        {"MM/dd/yyyy", "11/30/2025", QDate(2025, 11, 30)},
        {"MM/dd/yyyy", "1/2/2030", QDate(2030, 1, 2)},
        {"M/d/yyyy", "3/14/2027", QDate(2027, 3, 14)},
        {"dd.MM.yyyy", "4.3.2027", QDate(2027, 3, 4)},
        {"dd.MM.yyyy", "14.11.2027", QDate(2027, 11, 14)},
    };
    for (const auto &each : cases) {
        SetShortDateFormat(each.format);
        for (const bool selectedByKeys : {false, true}) {
            SCOPED_TRACE(std::string(each.format) + ": " + each.typed
                         + (selectedByKeys ? ", selected with Ctrl+A" : ", selected whole"));
            QDialog window;
            auto *date = new OptionalDateEdit(QStringLiteral(" "), &window);
            date->SetDate(QDate(2026, 12, 14));
            window.show();
            date->setFocus();
            if (selectedByKeys)
                QTest::keyClick(date, Qt::Key_A, Qt::ControlModifier);
            else
                date->selectAll();
            QTest::keyClicks(date, QString::fromLatin1(each.typed));
            EXPECT_EQ(date->Date().value_or(QDate()).toString(Qt::ISODate).toStdString(),
                      each.expected.toString(Qt::ISODate).toStdString())
                << "shown: " << date->text().toStdString();
        }
    }
    SetShortDateFormat(std::nullopt);
}

} // namespace
} // namespace pv
