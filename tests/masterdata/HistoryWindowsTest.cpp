/*
 * Checks the recycle bin and audit log windows against a small plant: two machines and three
 * records, among them a 夜班 record whose 序号 is kept in motor. Data is removed through the record
 * deletion window, masterdata::deleteEquipment or an undone entry::writeImport. The bin is then
 * opened to restore, to refuse a restore, to empty itself, or to undo an import; the audit window
 * is filtered and exported. Dialogs are recorded, and confirmation and save answers are queued
 * before each click.
 */
#include "masterdata/ui/AuditLogWindow.h"
#include "masterdata/ui/FaultRecordDeletionWindow.h"
#include "masterdata/ui/RecycleBinWindow.h"

#include "db/AuditLog.h"
#include "entry/LogImport.h"
#include "masterdata/EquipmentDeletion.h"
#include "widgets/Grid.h"

#include "DeletionTestSupport.h"
#include "support/RecordingDialogs.h"
#include "support/TestDatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace quorin;

namespace {

// Two registered machines with two records for A001 and one for B002.
struct Plant {
    test::TestDatabase database;
    test::RecordingDialogs::Installed dialogs;
    qint64 motor = 0;
    Plant()
    {
        database.addEquipment(QStringLiteral("A001"), QStringLiteral("冲床"));
        database.addEquipment(QStringLiteral("B002"), QStringLiteral("车床"));
        motor = database.addRecord(QDate(2024, 5, 1), QStringLiteral("A001"), QStringLiteral("电机过热"), 2, 1, QStringLiteral("夜班"));
        database.addRecord(QDate(2024, 5, 2), QStringLiteral("A001"), QStringLiteral("漏油"), 1);
        database.addRecord(QDate(2024, 5, 3), QStringLiteral("B002"), QStringLiteral("漏油"), 1);
    }
};

// ASSERT_TRUE in a void helper returns from this helper only. A missing button is recorded as a
// failure, and the test goes on.
void click(QWidget *window, const char *name)
{
    QPushButton *button = window->findChild<QPushButton *>(QString::fromUtf8(name));
    ASSERT_TRUE(button) << name;
    button->click();
}

// Returns null when no grid has that object name.
ui::Grid *grid(QWidget *window, const char *name)
{
    return window->findChild<ui::Grid *>(QString::fromUtf8(name));
}

TEST(RecycleBinWindow, AMistakenDeletionIsUndoneByOpeningTheBinAndPressingRestore)
{
    Plant plant;
    const QList<QVariantList> before = test::snapshot(QStringLiteral("故障登记表"));
    {
        ui::FaultRecordDeletionWindow deletion;
        deletion.show();
        ui::Grid *records = grid(&deletion, "MSHFlexGrid1");
        // Row 1 is the first record added, the motor record, as the message below shows.
        test::clickRow(records, 1);
        click(&deletion, "Command1");
    }
    EXPECT_EQ(plant.dialogs->texts(), QStringList{QStringLiteral("已删除：2024-05-01 夜班 A001 电机过热（可在回收站恢复）")});
    ASSERT_EQ(plant.database.count(QStringLiteral("故障登记表")), 2);
    plant.dialogs->clear();

    ui::RecycleBinWindow bin;
    bin.show();
    ui::Grid *batches = grid(&bin, "grid_pc");
    // 2 rows: the heading row and the one batch made by the deletion.
    ASSERT_EQ(batches->rows(), 2);
    EXPECT_EQ(batches->text(1, 4), QStringLiteral("删除故障记录"));
    // The bin selects its first batch without a click; column 0 of that row holds the batch's
    // value.
    EXPECT_EQ(bin.selectedBatch(), batches->value(1, 0).toLongLong());
    // The chosen batch's rows are shown, from the table that holds them.
    ui::Grid *rows = grid(&bin, "grid_nr");
    ASSERT_EQ(rows->rows(), 2);
    EXPECT_EQ(rows->text(1, 0), QString::number(plant.motor));
    EXPECT_EQ(bin.findChild<QComboBox *>(QStringLiteral("cbo_table"))->currentText(), QStringLiteral("故障登记表（1 行）"));

    click(&bin, "cmd_restore");
    // The whole table, 序号 included, matches its state before the deletion.
    EXPECT_EQ(test::snapshot(QStringLiteral("故障登记表")), before);
    // A restored batch leaves the bin, so only the heading row remains.
    EXPECT_EQ(batches->rows(), 1);
    ASSERT_EQ(plant.dialogs->texts().size(), 1);
    EXPECT_TRUE(plant.dialogs->texts()[0].startsWith(QStringLiteral("已恢复批次"))) << plant.dialogs->texts()[0].toStdString();
}

TEST(RecycleBinWindow, SaysWhyARestoreIsRefusedAndEmptiesOnlyAfterYes)
{
    Plant plant;
    const auto target = masterdata::findEquipmentToDelete(QStringLiteral("A001"));
    // Deleting A001 also removes its two records, leaving only B002's one. A001 is then registered
    // again under a new name.
    ASSERT_TRUE(masterdata::deleteEquipment(target).ok);
    plant.database.addEquipment(QStringLiteral("A001"), QStringLiteral("新冲床"));

    ui::RecycleBinWindow bin;
    bin.show();
    click(&bin, "cmd_restore");
    ASSERT_EQ(plant.dialogs->texts().size(), 1);
    EXPECT_TRUE(plant.dialogs->texts()[0].startsWith(QStringLiteral("设备编号 A001 已重新登记"))) << plant.dialogs->texts()[0].toStdString();
    // Still one record: the refused restore brought nothing back.
    EXPECT_EQ(plant.database.count(QStringLiteral("故障登记表")), 1);

    plant.dialogs->clear();
    // Answering No keeps the batch, so the batch grid still has 2 rows.
    plant.dialogs->confirmReplies = {false};
    click(&bin, "cmd_empty");
    EXPECT_EQ(plant.dialogs->texts(), QStringList{QStringLiteral("永久删除回收站中的全部 1 个批次吗？此操作不可恢复。")});
    EXPECT_EQ(grid(&bin, "grid_pc")->rows(), 2);
    plant.dialogs->confirmReplies = {true};
    click(&bin, "cmd_empty");
    EXPECT_EQ(grid(&bin, "grid_pc")->rows(), 1);
    // After Yes, the recycle-bin table for records holds nothing.
    EXPECT_EQ(plant.database.count(QStringLiteral("故障登记表_回收站")), 0);
}

TEST(RecycleBinWindow, TakesAWholeImportBackInOneStep)
{
    Plant plant;
    const QByteArray csv = QStringLiteral("日期,班次,设备编号,故障名称,故障时间,故障次数\n"
                                          "2024-07-01,白班,A001,电机过热,1,1\n2024-07-02,夜班,B002,漏油,2,1\n")
                               .toUtf8();
    // Refuse applies only to unregistered equipment; both machines in the file are registered, so
    // the import must succeed.
    ASSERT_TRUE(entry::writeImport(plant.database.database(), entry::parseFaultLog(csv), entry::UnregisteredEquipment::Refuse,
                                   QStringLiteral("七月.csv"))
                    .ok);
    // The 3 starting records plus the 2 imported ones.
    ASSERT_EQ(plant.database.count(QStringLiteral("故障登记表")), 5);

    ui::RecycleBinWindow bin;
    bin.show();
    ui::Grid *imports = grid(&bin, "grid_dr");
    ASSERT_EQ(imports->rows(), 2);
    EXPECT_EQ(imports->text(1, 4), QStringLiteral("七月.csv"));
    // Column 6 counts the import's records still in the log: 2 now, 0 once undone.
    EXPECT_EQ(imports->text(1, 6), QStringLiteral("2"));
    test::clickRow(imports, 1);
    click(&bin, "cmd_undoimport");
    EXPECT_EQ(plant.dialogs->texts(),
              QStringList{QStringLiteral("已撤销第 1 次导入：2 条故障记录移入回收站（可在回收站恢复）")});
    EXPECT_EQ(plant.database.count(QStringLiteral("故障登记表")), 3);
    EXPECT_EQ(imports->text(1, 6), QStringLiteral("0"));
    // Undoing the import leaves its records as a new bin batch.
    EXPECT_EQ(grid(&bin, "grid_pc")->text(1, 4), QStringLiteral("撤销导入"));
}

TEST(AuditLogWindow, FiltersByUserAndOperationAndExportsWhatItShows)
{
    Plant plant;
    const auto target = masterdata::findEquipmentToDelete(QStringLiteral("B002"));
    // Deleting B002 writes one audit row, and writeAudit adds a second, so the grid below shows 3
    // rows with its headings.
    ASSERT_TRUE(masterdata::deleteEquipment(target).ok);
    QString message;
    ASSERT_TRUE(db::writeAudit(plant.database.database(), {QStringLiteral("试验"), QStringLiteral("对象"), 0, QStringLiteral("详情")}, message))
        << message.toStdString();

    ui::AuditLogWindow window;
    window.show();
    ui::Grid *rows = grid(&window, "grid_rz");
    ASSERT_EQ(rows->rows(), 3);
    QStringList headings;
    for (int column = 0; column < rows->cols(); ++column)
        headings << rows->text(0, column);
    // The headings joined with commas must equal kAuditColumns.
    EXPECT_EQ(headings.join(u','), QString::fromUtf8(db::kAuditColumns));

    auto *operation = window.findChild<QComboBox *>(QStringLiteral("cbo_operation"));
    operation->setCurrentText(QStringLiteral("删除设备"));
    click(&window, "cmd_query");
    // Filtering on this operation leaves only the deletion's row.
    ASSERT_EQ(rows->rows(), 2);
    EXPECT_EQ(rows->text(1, 4), QStringLiteral("设备 B002"));

    auto *user = window.findChild<QComboBox *>(QStringLiteral("cbo_user"));
    ASSERT_EQ(user->count(), 2); // 所有 and the one user
    operation->setCurrentIndex(0);
    // Index 0 removes the operation filter and the unchecked box removes the date filter, so both
    // audit rows return.
    window.findChild<QCheckBox *>(QStringLiteral("chk_date"))->setChecked(false);
    click(&window, "cmd_query");
    EXPECT_EQ(rows->rows(), 3);

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("日志.csv"));
    // Answers the save dialog with a path in a temporary folder that is removed when the test
    // ends.
    plant.dialogs->saveReplies = {path};
    click(&window, "cmd_excel");
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // Lines end in \r\n; empty parts are dropped, so a final line break adds no line.
    const QStringList lines = QString::fromUtf8(written.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    // endsWith, so anything written before the column names on the first line is not checked.
    EXPECT_TRUE(lines[0].endsWith(QString::fromUtf8(db::kAuditColumns)));
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral(",试验,对象,0,详情"))) << lines[2].toStdString();
}

} // namespace
