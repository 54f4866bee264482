/*
 * Tests for the CSV import preview window. Each test builds a test database, writes a CSV into a
 * temporary directory and constructs the window on that path. The first test checks the summary
 * label, the preview and refusal grids, the column widths and the unregistered-equipment label. It
 * then checks that nothing is written until an option is chosen and the import button is clicked.
 * The second test checks that a file lacking the expected headings cannot be imported.
 */
#include "entry/ui/ImportPreviewWindow.h"
#include "widgets/Grid.h"

#include "support/RecordingDialogs.h"
#include "support/TestDatabase.h"

#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorin;

namespace {

// Writes the text as UTF-8 to a fixed file name in the directory and returns its path; a failed
// open is only recorded as a test failure, so the path is still returned.
QString writeCsv(const QTemporaryDir &dir, const QString &text)
{
    const QString path = dir.filePath(QStringLiteral("log.csv"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
    return path;
}

const QString kLog = QStringLiteral("日期,班次,设备编号,故障名称,故障时间,故障次数\n"
                                    "2024-01-05,白班,A001,轴承磨损,1,1\n"
                                    "2024-01-06,白班,Z9,轴承磨损,1,1\n"
                                    "2024-01-07,白班,A001,轴承磨损,1,0\n");

} // namespace

TEST(ImportPreviewWindow, ShowsTheReportAndWritesOnlyWhenTheUserHasChosen)
{
    test::TestDatabase database;
    database.addEquipment(QStringLiteral("A001"), QStringLiteral("车床"));
    QTemporaryDir dir;
    // Message texts shown during the test are read back through texts() at the end.
    test::RecordingDialogs::Installed dialogs;
    ui::ImportPreviewWindow window(writeCsv(dir, kLog));

    EXPECT_EQ(window.objectName(), QStringLiteral("frmImport"));
    EXPECT_EQ(window.findChild<QLabel *>(QStringLiteral("lbl_summary"))->text(),
              QStringLiteral("文件编码: UTF-8\n正确记录: 2 行，错误记录: 1 行，新故障名称: 1 个"));
    auto *preview = window.findChild<ui::Grid *>(QStringLiteral("grid_preview"));
    ASSERT_EQ(preview->rows(), 3);
    EXPECT_EQ(preview->text(2, 3), QStringLiteral("Z9"));
    auto *refusals = window.findChild<ui::Grid *>(QStringLiteral("grid_refusals"));
    ASSERT_EQ(refusals->rows(), 2);
    EXPECT_EQ(refusals->text(1, 0), QStringLiteral("4"));
    EXPECT_EQ(refusals->text(1, 1), QStringLiteral("故障次数应为1到9999之间的整数"));
    // Every value is shown whole: each column is at least as wide as its widest text.
    for (ui::Grid *grid : {preview, refusals}) {
        const QFontMetrics metrics(grid->font());
        for (int column = 0; column < grid->cols(); ++column)
            for (int row = 1; row < grid->rows(); ++row)
                EXPECT_GT(grid->columnWidth(column), metrics.horizontalAdvance(grid->text(row, column)))
                    << grid->text(row, column).toStdString();
    }
    EXPECT_EQ(window.findChild<QLabel *>(QStringLiteral("lbl_unregistered"))->text(), QStringLiteral("Z9"));

    auto *importButton = window.findChild<QPushButton *>(QStringLiteral("cmd_import"));
    EXPECT_FALSE(importButton->isEnabled()); // add or refuse: the user's choice, not ours
    EXPECT_EQ(database.count(QStringLiteral("故障登记表")), 0);

    // Choosing to refuse unregistered equipment means only the A001 line is written. The Z9 line
    // is skipped, so the equipment table stays at its one entry.
    window.findChild<QRadioButton *>(QStringLiteral("opt_refuse"))->setChecked(true);
    ASSERT_TRUE(importButton->isEnabled());
    importButton->click();
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("已导入 1 条故障记录，新增故障类型 1 个，1 行因设备编号未登记而未导入")});
    EXPECT_EQ(database.count(QStringLiteral("故障登记表")), 1);
    EXPECT_EQ(database.count(QStringLiteral("设备信息表")), 1);
    EXPECT_EQ(window.result().recordsWritten, 1);
}

TEST(ImportPreviewWindow, AFileWithoutItsHeadingsCannotBeImported)
{
    test::TestDatabase database;
    QTemporaryDir dir;
    ui::ImportPreviewWindow window(writeCsv(dir, QStringLiteral("a,b\n1,2\n")));
    EXPECT_TRUE(window.findChild<QLabel *>(QStringLiteral("lbl_summary"))->text().contains(QStringLiteral("缺少列: 日期、班次")));
    EXPECT_FALSE(window.findChild<QPushButton *>(QStringLiteral("cmd_import"))->isEnabled());
}
