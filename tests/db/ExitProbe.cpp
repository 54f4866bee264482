// Opens the program's data file the way the windows do, then ends like the program: the test
// beside it checks that this ends cleanly.
#include "db/DataStore.h"
#include "db/SqlExecutor.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    quorin::db::setApplicationDataFile(QString::fromLocal8Bit(argv[1]));
    QString message;
    quorin::db::ExecuteSql(QStringLiteral("select * from 设备信息表"), {}, message);
    return message == QStringLiteral("0") ? 0 : 3;
}
