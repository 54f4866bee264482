/*
 * Copies every row of the Quorin tables from one open store into an empty one, table by table,
 * inside one transaction on the target. copyDatabase first checks that both sides carry the
 * schemas and that each table to be written is empty. It then reads each table from the source in
 * key order through a RawStatement and hands it to one of two writers: copyIntoServer, which
 * streams COPY text through libpq, or copyIntoFile, which binds one prepared insert per row.
 * kTables and kHistoryTables fix, by position, each table's column list and the kind used to read
 * and write each column. For a server target the identity counters are advanced before the commit,
 * and the database is vacuumed after it.
 */
#include "db/DatabaseCopy.h"

#include "db/MaintenanceSchema.h"

#include "db/RawStatement.h"
#include "db/Schema.h"
#include "db/ServerConnection.h"
#include "db/ServerSchema.h"
#include "db/SqlExecutor.h"
#include "db/Transaction.h"

#include <QSqlError>
#include <QSqlQuery>

#include <libpq-fe.h>

#include <iterator>

namespace quorin::db {

namespace {

// How a column is read from the source and written out: through integer(), real() or textBytes().
enum class Kind { Integer, Real, Text };

// A table's name, its column list as SQL text, and one Kind per column. kinds.size() must equal
// the number of names in columns, because the SELECT and both copy loops index columns by
// position.
struct TableShape {
    const char *name;
    const char *columns;       // in the order read and written, the key first
    QList<Kind> kinds;
};

// The four main tables, in the order copyDatabase pairs with its four counts: equipment, fault
// types, fault log, work records. Reordering them changes which CopyOutcome field each table's
// rows are counted in; the static_assert guards only the count.
const TableShape kTables[] = {
    {"设备信息表", "序号, 设备编号, 设备名称, 型号, 位置, 投用日期",
     {Kind::Integer, Kind::Text, Kind::Text, Kind::Text, Kind::Text, Kind::Text}},
    {"故障字段表", "序号, 故障字段", {Kind::Integer, Kind::Text}},
    {"故障登记表", "序号, 日期, 班次, 设备编号, 故障名称, 故障时间, 故障次数",
     {Kind::Integer, Kind::Text, Kind::Text, Kind::Text, Kind::Text, Kind::Real, Kind::Integer}},
    {"维修作业表", "序号, 日期, 设备编号, 故障名称, 作业, 结果, 执行人, 备注",
     {Kind::Integer, Kind::Text, Kind::Text, Kind::Text, Kind::Text, Kind::Text, Kind::Text, Kind::Text}},
};

// The recycle bin, the imports and the audit log travel with the data (HistorySchema.h).
const TableShape kHistoryTables[] = {
    {"设备信息表_回收站", "序号, 设备编号, 设备名称, 型号, 位置, 投用日期, 删除批次, 删除时间, 删除人, 工作站",
     {Kind::Integer, Kind::Text, Kind::Text, Kind::Text, Kind::Text, Kind::Text, Kind::Integer, Kind::Text, Kind::Text, Kind::Text}},
    {"故障字段表_回收站", "序号, 故障字段, 删除批次, 删除时间, 删除人, 工作站",
     {Kind::Integer, Kind::Text, Kind::Integer, Kind::Text, Kind::Text, Kind::Text}},
    {"故障登记表_回收站", "序号, 日期, 班次, 设备编号, 故障名称, 故障时间, 故障次数, 删除批次, 删除时间, 删除人, 工作站",
     {Kind::Integer, Kind::Text, Kind::Text, Kind::Text, Kind::Text, Kind::Real, Kind::Integer, Kind::Integer, Kind::Text,
      Kind::Text, Kind::Text}},
    {"维修作业表_回收站", "序号, 日期, 设备编号, 故障名称, 作业, 结果, 执行人, 备注, 删除批次, 删除时间, 删除人, 工作站",
     {Kind::Integer, Kind::Text, Kind::Text, Kind::Text, Kind::Text, Kind::Text, Kind::Text, Kind::Text, Kind::Integer, Kind::Text,
      Kind::Text, Kind::Text}},
    {"回收站批次表", "批次, 时间, 用户, 工作站, 操作, 对象, 行数",
     {Kind::Integer, Kind::Text, Kind::Text, Kind::Text, Kind::Text, Kind::Text, Kind::Integer}},
    {"导入批次表", "批次, 时间, 用户, 工作站, 文件, 行数, 首序号, 末序号",
     {Kind::Integer, Kind::Text, Kind::Text, Kind::Text, Kind::Text, Kind::Integer, Kind::Integer, Kind::Integer}},
    {"操作日志", "序号, 时间, 用户, 工作站, 操作, 对象, 行数, 详情",
     {Kind::Integer, Kind::Text, Kind::Text, Kind::Text, Kind::Text, Kind::Text, Kind::Integer, Kind::Text}},
};

QString keyColumn(const TableShape &table)
{
    // The first name in the column list, trimmed, orders the source rows. For the batch table,
    // whose list begins "批次, 时间, …", the result is 批次.
    return QString::fromUtf8(table.columns).section(u',', 0, 0).trimmed();
}

// A value in COPY's text form: \N for null; backslash, tab, newline and carriage return escaped.
void appendCopyText(QByteArray &line, QByteArrayView bytes)
{
    // Escapes byte by byte. UTF-8 multibyte sequences never contain these four ASCII bytes, so
    // text passes through unchanged apart from the escapes.
    for (const char c : bytes) {
        switch (c) {
        case '\\': line += "\\\\"; break;
        case '\t': line += "\\t"; break;
        case '\n': line += "\\n"; break;
        case '\r': line += "\\r"; break;
        default: line += c;
        }
    }
}

QByteArray valueText(const RawStatement &rows, int column, Kind kind)
{
    switch (kind) {
    case Kind::Integer:
        return QByteArray::number(rows.integer(column));
    case Kind::Real:
        // Seventeen significant digits let every double read back on the server as the same value.
        return QByteArray::number(rows.real(column), 'g', 17);
    case Kind::Text:
        return rows.textBytes(column).toByteArray();
    }
    return {};
}

qint64 tableRows(const QSqlDatabase &database, const char *table, QString &message)
{
    // Table names are this file's own constants.
    const SqlOutcome counted = ExecuteSql(database, QStringLiteral("SELECT count(*) FROM %1").arg(QString::fromUtf8(table)), {}, message);
    // -1 tells the caller the count failed; any reason the count gave is left in message.
    return counted.records ? counted.records->value(0, 0).toLongLong() : -1;
}

// The rows of one table into a server through COPY … FROM STDIN (one stream, no statement per row).
bool copyIntoServer(RawStatement &rows, const TableShape &table, const QSqlDatabase &target, qint64 &copied, QString &message)
{
    // COPY needs libpq itself; a target without a native handle is reported as unopened.
    PGconn *connection = nativeServerHandle(target);
    if (!connection) {
        message = unopenedDatabaseMessage(target);
        return false;
    }
    const QByteArray start = QStringLiteral("COPY %1 (%2) FROM STDIN").arg(QString::fromUtf8(table.name), QString::fromUtf8(table.columns)).toUtf8();
    PGresult *began = PQexec(connection, start.constData());
    // The server answers an accepted COPY FROM STDIN with PGRES_COPY_IN. Anything else is an
    // error, and its text is kept before the result is freed.
    const bool copying = PQresultStatus(began) == PGRES_COPY_IN;
    if (!copying)
        message = queryErrorMessage(QString::fromUtf8(PQresultErrorMessage(began)).trimmed());
    PQclear(began);
    if (!copying)
        return false;
    QByteArray buffer;
    bool failed = false;
    // Each source row becomes one tab-separated line, with columns in table.columns order. copied
    // counts the lines built, including those not yet sent.
    for (RawStatement::Step step; (step = rows.step()) != RawStatement::Step::Done;) {
        if (step == RawStatement::Step::Error) {
            message = rows.errorMessage();
            failed = true;
            break;
        }
        for (int column = 0; column < table.kinds.size(); ++column) {
            if (column > 0)
                buffer += '\t';
            if (rows.isNull(column))
                buffer += "\\N";
            else
                appendCopyText(buffer, valueText(rows, column, table.kinds[column]));
        }
        buffer += '\n';
        ++copied;
        // The buffer is sent whenever it reaches 1 MiB (1 << 20 = 1,048,576 bytes), so memory
        // stays bounded for large tables. A send that does not return 1 stops the copy.
        if (buffer.size() >= (1 << 20)) {
            if (PQputCopyData(connection, buffer.constData(), int(buffer.size())) != 1) {
                failed = true;
                break;
            }
            buffer.clear();
        }
    }
    // Sends whatever is left after the last row; an empty remainder needs no call.
    if (!failed && !buffer.isEmpty() && PQputCopyData(connection, buffer.constData(), int(buffer.size())) != 1)
        failed = true;
    // A non-null error text makes the server abandon the COPY, so no partial table is kept;
    // nullptr completes it.
    PQputCopyEnd(connection, failed ? "copy stopped" : nullptr);
    bool ok = !failed;
    // Results are drained until PQgetResult returns null, which the connection needs before it
    // takes another command. The first error text is kept unless a message is already set.
    while (PGresult *result = PQgetResult(connection)) {
        if (PQresultStatus(result) != PGRES_COMMAND_OK) {
            ok = false;
            if (message.isEmpty())
                message = queryErrorMessage(QString::fromUtf8(PQresultErrorMessage(result)).trimmed());
        }
        PQclear(result);
    }
    // A failed send leaves no result text, so the connection's own error message explains it.
    if (!ok && message.isEmpty())
        message = queryErrorMessage(QString::fromUtf8(PQerrorMessage(connection)).trimmed());
    return ok;
}

// The rows of one table into a data file, one prepared insert (inside the caller's transaction).
bool copyIntoFile(RawStatement &rows, const TableShape &table, const QSqlDatabase &target, qint64 &copied, QString &message)
{
    // One placeholder per column: six for the equipment table, joined as ?,?,?,?,?,?.
    QStringList marks;
    for (qsizetype i = 0; i < table.kinds.size(); ++i)
        marks << QStringLiteral("?");
    // Prepared once per table and reused for every row through reset().
    RawStatement insert(target, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                    .arg(QString::fromUtf8(table.name), QString::fromUtf8(table.columns), marks.join(u',')));
    if (!insert.ok()) {
        message = insert.errorMessage();
        return false;
    }
    for (RawStatement::Step step; (step = rows.step()) != RawStatement::Step::Done;) {
        if (step == RawStatement::Step::Error) {
            message = rows.errorMessage();
            return false;
        }
        // Placeholders are numbered from 1 and columns from 0, hence column + 1.
        for (int column = 0; column < table.kinds.size(); ++column) {
            if (rows.isNull(column)) {
                insert.bindNull(column + 1); // a reset keeps the previous row's values
                continue;
            }
            switch (table.kinds[column]) {
            case Kind::Integer: insert.bind(column + 1, rows.integer(column)); break;
            case Kind::Real: insert.bind(column + 1, rows.real(column)); break;
            case Kind::Text: insert.bindUtf8(column + 1, rows.textBytes(column)); break;
            }
        }
        // Any step result other than Error counts as the row being inserted.
        if (insert.step() == RawStatement::Step::Error) {
            message = insert.errorMessage();
            return false;
        }
        insert.reset();
        ++copied;
    }
    return true;
}

} // namespace

CopyOutcome copyDatabase(const DataStore &from, const DataStore &to)
{
    CopyOutcome outcome;
    const QSqlDatabase source = from.database();
    const QSqlDatabase target = to.database();
    // Both stores must carry both schemas; otherwise refused is set and nothing is touched.
    if (!hasQuorinSchema(source) || !hasQuorinSchema(target) || !hasMaintenanceSchema(source)
        || !hasMaintenanceSchema(target)) {
        outcome.refused = true;
        // Names the target when the source has the Quorin schema, and the source otherwise.
        outcome.message = QStringLiteral("%1 不是 Quorin 的数据库").arg(hasQuorinSchema(source) ? to.filePath() : from.filePath());
        return outcome;
    }
    QList<const TableShape *> shapes;
    for (const TableShape &table : kTables)
        shapes << &table;
    // A source of an earlier version opened read-only may lack these: the target keeps them empty.
    const QStringList sourceTables = source.tables(QSql::Tables);
    const QStringList targetTables = target.tables(QSql::Tables);
    // A history table missing on either side is skipped, and is not created on the target.
    for (const TableShape &table : kHistoryTables) {
        const QString name = QString::fromUtf8(table.name);
        if (sourceTables.contains(name) && targetTables.contains(name))
            shapes << &table;
    }
    // Every table about to be written must be empty, and this is checked before the transaction
    // begins. The first table with rows refuses the whole copy: a target holding 3 equipment rows
    // gets a refusal naming that table and 3.
    for (const TableShape *shape : shapes) {
        const TableShape &table = *shape;
        const qint64 present = tableRows(target, table.name, outcome.message);
        if (present < 0)
            return outcome;
        if (present > 0) {
            outcome.refused = true;
            outcome.message = QStringLiteral("目标数据库已有数据（%1 有 %2 行），只能复制到空的数据库: %3")
                                  .arg(QString::fromUtf8(table.name))
                                  .arg(present)
                                  .arg(to.filePath());
            return outcome;
        }
    }

    Transaction transaction(target);
    if (!transaction.begin(outcome.message))
        return outcome;
    if (to.isServer()) {
        // A commit that is on disk before VACUUM looks at the rows: with asynchronous commit the
        // server could not yet mark the pages all-visible, and every later read would visit the
        // table instead of the covering indexes.
        QSqlQuery setting(target);
        if (!setting.exec(QStringLiteral("SET LOCAL synchronous_commit TO on"))) {
            outcome.message = queryErrorMessage(setting.lastError());
            return outcome;
        }
    }
    qint64 *counts[] = {&outcome.equipment, &outcome.faultTypes, &outcome.records, &outcome.workRecords};
    static_assert(std::size(kTables) == std::size(counts));
    for (qsizetype t = 0; t < shapes.size(); ++t) {
        const TableShape &table = *shapes[t];
        qint64 historyRows = 0;
        // shapes begins with the four kTables in order, so t below 4 picks the matching
        // CopyOutcome count. The history tables' rows are counted into a local that is then
        // discarded.
        qint64 &copiedRows = t < qsizetype(std::size(counts)) ? *counts[t] : historyRows;
        // Source rows arrive in key order, so the target receives them in that order. Columns come
        // back in table.columns order, which is how the copy functions index them by Kind.
        RawStatement rows(source, QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                                      .arg(QString::fromUtf8(table.columns), QString::fromUtf8(table.name), keyColumn(table)));
        if (!rows.ok()) {
            outcome.message = rows.errorMessage();
            return outcome;
        }
        const bool copied = to.isServer() ? copyIntoServer(rows, table, target, copiedRows, outcome.message)
                                          : copyIntoFile(rows, table, target, copiedRows, outcome.message);
        if (!copied)
            return outcome; // rolled back when the transaction is left
    }
    // On a server the copied keys were written explicitly, so the identity counters are moved past
    // them before the commit, inside the same transaction.
    if (to.isServer()) {
        QString error;
        if (!advanceIdentityCounters(target, error)) {
            outcome.message = queryErrorMessage(error);
            return outcome;
        }
    }
    if (!transaction.commit(outcome.message))
        return outcome;
    if (to.isServer()) {
        // Fresh statistics and visibility for the planner: index-only reads from the first query.
        QSqlQuery vacuum(target);
        // The result is not checked, since the data is already committed. VACUUM cannot run inside
        // a transaction block, which is why it comes after the commit.
        vacuum.exec(QStringLiteral("VACUUM ANALYZE"));
    }
    outcome.ok = true;
    // The summary reports only the four main tables' counts.
    outcome.message = QStringLiteral("已复制 设备 %1 台、故障类型 %2 种、故障记录 %3 条、维修作业 %4 条: %5 → %6")
                          .arg(outcome.equipment)
                          .arg(outcome.faultTypes)
                          .arg(outcome.records)
                          .arg(outcome.workRecords)
                          .arg(from.filePath(), to.filePath());
    return outcome;
}

} // namespace quorin::db
