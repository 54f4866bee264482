#include "masterdata/Cascade.h"

#include "db/DataStore.h"
#include "db/SqlExecutor.h"
#include "db/Transaction.h"

namespace quorin::masterdata {

QString cascadeCountMessage(qint64 faultRecords)
{
    return QStringLiteral("同时删除该设备故障记录%1个!").arg(faultRecords);
}

bool runInOneTransaction(const QList<BoundStatement> &statements, QList<qint64> &rowsAffected, QString &message)
{
    rowsAffected.clear();
    db::Transaction transaction(db::applicationDatabase());
    if (!transaction.begin(message))
        return false;
    for (const BoundStatement &statement : statements) {
        const db::SqlOutcome outcome = db::ExecuteSql(QString::fromUtf8(statement.sql), statement.values, message);
        if (!outcome)
            return false; // the transaction rolls back when left
        rowsAffected << outcome.rowsAffected;
    }
    return transaction.commit(message);
}

} // namespace quorin::masterdata
