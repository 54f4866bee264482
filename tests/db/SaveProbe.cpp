// A second Quorin process that saves one fault record after another into a data file, printing the
// number of each save once it is committed, until a stop file appears. Run by RestoreRaceTest.
#include "db/DataStore.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSqlQuery>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 3)
        return 2;
    const QString dataFile = QString::fromLocal8Bit(argv[1]);
    const QString stopFile = QString::fromLocal8Bit(argv[2]);
    QString error;
    auto store = quorin::db::DataStore::open(dataFile, quorin::db::DataStore::OpenMode::ExistingOnly, error);
    if (!store)
        return 1;
    QSqlQuery insert(store->database());
    insert.prepare(QStringLiteral("insert into 故障登记表 (日期, 班次, 设备编号, 故障名称, 故障时间, 故障次数) "
                                  "values ('2024-02-01', ?, 'P001', '探针保存', 1, 1)"));
    for (int save = 1; !QFileInfo::exists(stopFile); ++save) {
        insert.addBindValue(QString::number(save));
        if (insert.exec())
            std::printf("%d\n", save);
        else
            std::printf("failed %d\n", save);
        std::fflush(stdout);
    }
    return 0;
}
