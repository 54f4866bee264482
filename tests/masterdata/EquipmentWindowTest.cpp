/*
 * Checks the equipment entry window against a test database, with dialogs recorded instead of
 * shown. The fixture builds the database and the dialog recorder before the window, so the
 * window's constructor reads the prepared table. It then finds the two text boxes, the add button
 * and the grid by object name. Tests cover the first listing, the warnings for refused input, an
 * add that appends a row and empties the boxes, and, with rememberInputs, the txt_wz box carrying
 * over after an add and into a newly opened window.
 */
#include "masterdata/ui/EquipmentWindow.h"

#include "widgets/Grid.h"
#include "widgets/WindowMemory.h"

#include "support/RecordingDialogs.h"
#include "support/TestDatabase.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace quorin;

namespace {
// Members are built in declaration order, so database and dialogs exist before window is built and
// are destroyed after it. The widget pointers are looked up only once window exists.
struct EquipmentWindowFixture {
    test::TestDatabase database;
    test::RecordingDialogs::Installed dialogs;
    ui::EquipmentWindow window;
    QLineEdit *name = window.findChild<QLineEdit *>(QStringLiteral("txt_mc"));
    QLineEdit *number = window.findChild<QLineEdit *>(QStringLiteral("txt_bh"));
    QPushButton *add = window.findChild<QPushButton *>(QStringLiteral("cmd_add"));
    ui::Grid *grid = window.findChild<ui::Grid *>(QStringLiteral("MSHFlexGrid1"));

    // Fills both boxes without clicking anything. Focus is first left on the number box, so the
    // later focus check can only pass if the click moves focus.
    void type(const QString &nameText, const QString &numberText)
    {
        number->setFocus(); // the refusals must move it to the name box
        name->setText(nameText);
        number->setText(numberText);
    }
};
} // namespace

TEST(EquipmentWindow, OpensWithTheListAndItsHeadings)
{
    // Builds the database by hand instead of with the fixture, so the equipment row exists before
    // the window is built and reads it.
    test::TestDatabase database;
    database.addEquipment(QStringLiteral("A01"), QStringLiteral("数控车床"));
    ui::EquipmentWindow window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("添加设备信息"));
    auto *grid = window.findChild<ui::Grid *>(QStringLiteral("MSHFlexGrid1"));
    ASSERT_TRUE(grid);
    // Row 0 holds the headings, so one machine gives 2 rows.
    EXPECT_EQ(grid->rows(), 2);
    // The padded heading is compared exactly, so any change to its blanks fails this check.
    EXPECT_EQ(grid->text(0, 2), QStringLiteral("  设    备    名    称      "));
    EXPECT_EQ(grid->text(1, 1), QStringLiteral("A01"));
    EXPECT_TRUE(window.findChild<QLineEdit *>(QStringLiteral("txt_mc"))->text().isEmpty());
}

TEST(EquipmentWindow, RefusalsWarnAndFocusTheNameBox)
{
    EquipmentWindowFixture f;
    f.database.addEquipment(QStringLiteral("A01"), QStringLiteral("数控车床"));
    // A blank or all-space name is refused before the number is looked at. A number that matches
    // A01 after trimming (" A01 ") or regardless of case ("a01") counts as a duplicate.
    const struct {
        const char *name;
        const char *number;
        const char *warning;
    } cases[] = {
        {"   ", "B01", "设备名称不能为空"},
        {"", "", "设备名称不能为空"},
        {"铣床", "  ", "设备编号不能为空"},
        {"铣床", " A01 ", "已经存在相同的设备编号,请重新输入!"},
        {"铣床", "a01", "已经存在相同的设备编号,请重新输入!"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string("name \"") + c.name + "\", number \"" + c.number + '"');
        // The same window is reused across cases, so the recorder is emptied first and entries
        // then hold only this click.
        f.dialogs->clear();
        f.type(QString::fromUtf8(c.name), QString::fromUtf8(c.number));
        f.add->click();
        // Each refusal must raise exactly one dialog.
        ASSERT_EQ(f.dialogs->entries.size(), 1) << c.warning;
        EXPECT_EQ(f.dialogs->entries.first().kind, QStringLiteral("warning"));
        EXPECT_EQ(f.dialogs->entries.first().title, QStringLiteral("警告"));
        EXPECT_EQ(f.dialogs->entries.first().text, QString::fromUtf8(c.warning));
        EXPECT_EQ(f.window.focusWidget(), f.name) << c.warning;
        EXPECT_EQ(f.number->text(), QString::fromUtf8(c.number)); // nothing cleared
    }
    // Only the A01 row set up before the loop is left, so no refused case inserted anything.
    EXPECT_EQ(f.database.count(QStringLiteral("设备信息表")), 1);
}

TEST(EquipmentWindow, AddingShowsTheNewRowAtTheEndAndEmptiesTheBoxes)
{
    EquipmentWindowFixture f;
    f.database.addEquipment(QStringLiteral("A01"), QStringLiteral("数控车床"));
    // Outer blanks are trimmed, so "  O'Brien 铣床 " is listed as "O'Brien 铣床" and " B'02 " as
    // "B'02". The apostrophes must come through unchanged.
    f.type(QStringLiteral("  O'Brien 铣床 "), QStringLiteral(" B'02 "));
    f.add->click();
    EXPECT_TRUE(f.dialogs->entries.isEmpty());
    EXPECT_TRUE(f.name->text().isEmpty());
    EXPECT_TRUE(f.number->text().isEmpty());
    // 3 rows: the heading row, A01 and the new machine.
    ASSERT_EQ(f.grid->rows(), 3);
    EXPECT_EQ(f.grid->text(2, 1), QStringLiteral("B'02"));
    EXPECT_EQ(f.grid->text(2, 2), QStringLiteral("O'Brien 铣床"));
    // Column 0 is compared as a number: the new row's value is larger than A01's, and the new row
    // is also the last row.
    EXPECT_GT(f.grid->text(2, 0).toLongLong(), f.grid->text(1, 0).toLongLong());
    EXPECT_EQ(f.grid->text(0, 1), QStringLiteral("设 备 编 号"));
}

// Machines of one line are registered one after another: the place stays after an add and comes
// back at the next opening; what names one machine does not.
TEST(EquipmentWindow, ThePlaceStaysForTheNextMachine)
{
    EquipmentWindowFixture f;
    // Turned on after the window is built but before any typing, so the add below is remembered.
    ui::rememberInputs(&f.window);
    auto *model = f.window.findChild<QLineEdit *>(QStringLiteral("txt_xh"));
    auto *place = f.window.findChild<QLineEdit *>(QStringLiteral("txt_wz"));
    ASSERT_TRUE(model && place);
    f.type(QStringLiteral("数控车床"), QStringLiteral("L1-01"));
    model->setText(QStringLiteral("CK6140"));
    place->setText(QStringLiteral("一车间A线"));
    f.add->click();
    EXPECT_TRUE(f.dialogs->entries.isEmpty());
    EXPECT_TRUE(f.number->text().isEmpty());
    EXPECT_TRUE(model->text().isEmpty());
    EXPECT_EQ(place->text(), QStringLiteral("一车间A线"));
    // 2 rows: the heading row and the one new machine, because this fixture adds no equipment of
    // its own.
    ASSERT_EQ(f.grid->rows(), 2);
    EXPECT_EQ(f.grid->text(1, 4), QStringLiteral("一车间A线"));

    // A second window is opened while the first still exists; after rememberInputs it gets back
    // only the txt_wz text.
    ui::EquipmentWindow reopened;
    ui::rememberInputs(&reopened);
    EXPECT_EQ(reopened.findChild<QLineEdit *>(QStringLiteral("txt_wz"))->text(), QStringLiteral("一车间A线"));
    EXPECT_TRUE(reopened.findChild<QLineEdit *>(QStringLiteral("txt_bh"))->text().isEmpty());
    EXPECT_TRUE(reopened.findChild<QLineEdit *>(QStringLiteral("txt_xh"))->text().isEmpty());
}
