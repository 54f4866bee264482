/*
 * Implements the delete, bin and log subcommands. Each one builds a QCommandLineParser, lets
 * parseArguments handle help and parse errors, and checks option combinations before opening the
 * database, so a usage error never opens the file. It then calls into masterdata or db and maps
 * their outcomes onto exit codes. Refused or unknown input gives kExitUsage, a failed statement
 * gives kExitDatabaseError, and an unwritable output file gives kExitFileError. The delete help
 * text sends users to bin restore, which undoes a deletion by batch.
 */
#include "cli/CliSupport.h"
#include "cli/Commands.h"
#include "cli/TableOutput.h"

#include "db/AuditLog.h"
#include "db/RecycleBin.h"
#include "db/TextHelpers.h"
#include "masterdata/EquipmentDeletion.h"
#include "masterdata/FaultDeletion.h"


namespace quorin::cli {

namespace {

// Shared ending for the two cascade deletions. The lookup status is tested first: Failed prints
// the lookup's own message, and NotFound prints the caller's notFound text. Because of that order,
// the default-constructed result that runDelete passes for these cases is never read. Only a Found
// target reaches cascadeOutcomeMessage, which goes to stderr with a database-error exit when
// result.ok is false, and to stdout otherwise. Equipment and fault-type targets both bind to the
// CascadeTarget reference.
int cascadeExit(const masterdata::CascadeTarget &target, const masterdata::CascadeResult &result, const QString &notFound)
{
    if (target.status == masterdata::LookupStatus::Failed) {
        printError(target.message);
        return kExitDatabaseError;
    }
    if (target.status == masterdata::LookupStatus::NotFound) {
        printError(notFound);
        return kExitUsage;
    }
    // The outcome text is built from both the deletion result and the number of fault records the
    // lookup found for the target.
    const QString outcome = masterdata::cascadeOutcomeMessage(result, target.faultRecords);
    if (!result.ok) {
        printError(outcome);
        return kExitDatabaseError;
    }
    printOut(outcome + u'\n');
    return kExitOk;
}

} // namespace

// Deletes one fault record by number, or one equipment item or fault type together with its fault
// records. Exactly one of the three selectors must be given.
int runDelete(const QStringList &args)
{
    QCommandLineParser parser;
    parser.addOption(databaseOption());
    const QCommandLineOption record(QStringLiteral("record"), QStringLiteral("按序号删除一条故障记录。"), QStringLiteral("N"));
    const QCommandLineOption equipment(QStringLiteral("equipment"), QStringLiteral("删除设备及其全部故障记录。"),
                                       QStringLiteral("NO"));
    const QCommandLineOption type(QStringLiteral("type"), QStringLiteral("删除故障类型及其全部故障记录。"), QStringLiteral("NAME"));
    parser.addOption(record);
    parser.addOption(equipment);
    parser.addOption(type);
    int exitCode = kExitOk;
    if (!parseArguments(parser, args,
                        QStringLiteral("删除故障记录、设备或故障类型（连同其故障记录），移入回收站（可用 bin restore 恢复）。"),
                        exitCode))
        return exitCode;
    // Counts the selectors given. For example, --record 5 --type X gives 2 and is refused, and
    // giving none gives 0, which is refused too.
    const int chosen = int(parser.isSet(record)) + int(parser.isSet(equipment)) + int(parser.isSet(type));
    if (chosen != 1) {
        printError(QStringLiteral("quorin-cli delete: 请给出 --record N、--equipment NO 或 --type NAME 中的一个"));
        return kExitUsage;
    }
    qint64 number = 0;
    // The record number is read before the store is opened. It must be at least 1, so --record 0
    // ends as a usage error without touching the database.
    if (parser.isSet(record) && !readInteger(parser, record, 1, number))
        return kExitUsage;
    // openExistingDatabase sets exitCode itself when it fails, so that value is returned
    // unchanged.
    auto store = openExistingDatabase(databasePath(parser), exitCode);
    if (!store)
        return exitCode;
    const QSqlDatabase database = store->database();

    if (parser.isSet(record)) {
        const masterdata::RecordDeletionResult result = masterdata::deleteFaultRecord(database, number);
        // Each listed outcome returns. A missing record counts as a usage error, while a failed
        // statement is reported as a database error.
        switch (result.outcome) {
        case masterdata::RecordDeletion::Deleted:
            printOut(result.message + u'\n');
            return kExitOk;
        case masterdata::RecordDeletion::NotFound:
            printError(result.message);
            return kExitUsage;
        case masterdata::RecordDeletion::Failed:
            // A failure message is wrapped by nothingDeletedMessage so the user is told that no
            // rows were removed.
            printError(masterdata::nothingDeletedMessage(result.message));
            return kExitDatabaseError;
        }
    }
    if (parser.isSet(equipment)) {
        // As the window takes it: the number exactly as typed, letter case ignored.
        const masterdata::EquipmentToDelete target = masterdata::findEquipmentToDelete(database, parser.value(equipment));
        // The deletion runs only for a Found target. Otherwise an empty CascadeResult stands in,
        // and cascadeExit decides from the status alone.
        const masterdata::CascadeResult result =
            target.status == masterdata::LookupStatus::Found ? masterdata::deleteEquipment(database, target) : masterdata::CascadeResult{};
        return cascadeExit(target, result, QStringLiteral("没有设备编号 %1").arg(parser.value(equipment)));
    }
    // Reaching this point with exactly one selector means --type was the one given, because the
    // record and equipment branches return.
    const masterdata::FaultTypeToDelete target = masterdata::findFaultTypeByName(database, parser.value(type));
    const masterdata::CascadeResult result =
        target.status == masterdata::LookupStatus::Found ? masterdata::deleteFaultType(database, target) : masterdata::CascadeResult{};
    return cascadeExit(target, result, QStringLiteral("没有故障类型 %1").arg(parser.value(type)));
}

// Recycle-bin actions: list, restore BATCH, or empty with an optional --before date. Every operand
// and option check runs before the database is opened.
int runBin(const QStringList &args)
{
    QCommandLineParser parser;
    parser.addOption(databaseOption());
    const QCommandLineOption before(QStringLiteral("before"), QStringLiteral("empty：只永久删除该日期之前的批次。"),
                                    QStringLiteral("DATE"));
    parser.addOption(before);
    parser.addPositionalArgument(QStringLiteral("ACTION"), QStringLiteral("list | restore BATCH | empty [--before DATE]"));
    int exitCode = kExitOk;
    if (!parseArguments(parser, args,
                        QStringLiteral("回收站：list 列出批次（CSV 批次,时间,用户,工作站,操作,行数，最新在前）；restore BATCH "
                                       "整批恢复；empty 永久删除。"),
                        exitCode, 2))
        return exitCode;
    // Drops the first positional argument, so words starts with the action and holds its operands
    // after it.
    const QStringList words = parser.positionalArguments().mid(1);
    const QString action = words.value(0);
    if (action != QLatin1String("list") && action != QLatin1String("restore") && action != QLatin1String("empty")) {
        printError(QStringLiteral("quorin-cli bin: 请给出 list、restore BATCH 或 empty"));
        return kExitUsage;
    }
    // restore needs exactly one operand, and list and empty take none. For example, "restore"
    // alone has size 1, not 2, and asks for the batch number. "list x" has size 2, not 1, and
    // names 'x' as the extra argument.
    if (words.size() != (action == QLatin1String("restore") ? 2 : 1)) {
        printError(action == QLatin1String("restore") ? QStringLiteral("quorin-cli bin restore: 请给出批次号")
                                                      : QStringLiteral("quorin-cli bin %1: 多余的参数 '%2'").arg(action, words.value(1)));
        return kExitUsage;
    }
    QDate beforeDate;
    // readDate runs whether or not --before was given. A malformed date is a usage error for any
    // action.
    if (!readDate(parser, before, beforeDate))
        return kExitUsage;
    // --before is accepted only by empty, even when its date is well formed.
    if (parser.isSet(before) && action != QLatin1String("empty")) {
        printError(QStringLiteral("quorin-cli bin: --before 只用于 empty"));
        return kExitUsage;
    }
    qint64 batch = 0;
    if (action == QLatin1String("restore")) {
        // The batch number must parse as a whole number of at least 1. Text, 0 and negatives are
        // refused with the operand quoted.
        const std::optional<qint64> number = parseWholeNumber(words.value(1));
        if (!number || *number < 1) {
            printError(QStringLiteral("quorin-cli bin restore: 批次号应为正整数，而不是 '%1'").arg(words.value(1)));
            return kExitUsage;
        }
        batch = *number;
    }
    auto store = openExistingDatabase(databasePath(parser), exitCode);
    if (!store)
        return exitCode;
    const QSqlDatabase database = store->database();

    if (action == QLatin1String("list")) {
        QString message;
        const std::optional<QList<db::BinBatchInfo>> batches = db::listBinBatches(database, message);
        if (!batches) {
            printError(message);
            return kExitDatabaseError;
        }
        // List output is CSV: a heading row split from kBinListColumns at each comma, then one row
        // per batch in the order listBinBatches returns them.
        TableOutput output({});
        output.writer().writeTextRow(QString::fromUtf8(db::kBinListColumns).split(u','));
        // The batch id and row count go out as number cells, and the time, user, workstation and
        // operation as text cells.
        for (const db::BinBatchInfo &info : *batches)
            output.writer().writeRow({CsvCell::number(QString::number(info.id)), CsvCell::text(info.time), CsvCell::text(info.user),
                                      CsvCell::text(info.workstation), CsvCell::text(info.operation),
                                      CsvCell::number(QString::number(info.rows))});
        return output.finish();
    }
    if (action == QLatin1String("restore")) {
        const db::BinRestoreResult result = db::restoreBinBatch(database, batch);
        // Both NotFound and Refused count as usage errors. Only Failed is treated as a database
        // error.
        switch (result.outcome) {
        case db::BinRestoreOutcome::Restored:
            printOut(result.message + u'\n');
            return kExitOk;
        case db::BinRestoreOutcome::NotFound:
        case db::BinRestoreOutcome::Refused:
            printError(result.message);
            return kExitUsage;
        case db::BinRestoreOutcome::Failed:
            printError(result.message);
            return kExitDatabaseError;
        }
    }
    // Only the empty action reaches this point. The --before date is passed as dateText when it
    // was given, and an empty QString otherwise.
    const db::BinEmptyResult result = db::emptyBin(database, beforeDate.isValid() ? dateText(beforeDate) : QString());
    if (!result.ok) {
        printError(result.message);
        return kExitDatabaseError;
    }
    printOut(result.message + u'\n');
    return kExitOk;
}

// Writes the audit log as CSV, optionally filtered by a date range, user and operation, to
// standard output or to the --output file.
int runLog(const QStringList &args)
{
    QCommandLineParser parser;
    parser.addOption(databaseOption());
    const QCommandLineOption from(QStringLiteral("from"), QStringLiteral("从该日期起（含）。"), QStringLiteral("DATE"));
    const QCommandLineOption to(QStringLiteral("to"), QStringLiteral("到该日期止（含）。"), QStringLiteral("DATE"));
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("只列该用户的操作。"), QStringLiteral("USER"));
    const QCommandLineOption operation(QStringLiteral("operation"), QStringLiteral("只列该操作，例如 删除设备。"),
                                       QStringLiteral("OPERATION"));
    const QCommandLineOption output(QStringLiteral("output"), QStringLiteral("写入电子表格文件（UTF-8 带BOM）而不是标准输出。"),
                                    QStringLiteral("FILE"));
    for (const QCommandLineOption &option : {from, to, user, operation, output})
        parser.addOption(option);
    int exitCode = kExitOk;
    if (!parseArguments(parser, args,
                        QStringLiteral("操作日志，CSV：时间,用户,工作站,操作,对象,行数,详情（按时间先后）。"), exitCode))
        return exitCode;
    db::AuditFilter filter;
    // from and to go straight into the filter. Either one failing to parse ends the command before
    // the store is opened.
    if (!readDate(parser, from, filter.from) || !readDate(parser, to, filter.to))
        return kExitUsage;
    filter.user = parser.value(user);
    filter.operation = parser.value(operation);
    auto store = openExistingDatabase(databasePath(parser), exitCode);
    if (!store)
        return exitCode;

    // The output path is empty when --output is absent. The table is opened after the store, so a
    // database that cannot be opened leaves no output file behind.
    TableOutput table(parser.value(output));
    if (!table.open())
        return kExitFileError;
    QString message;
    if (!db::writeAuditCsv(store->database(), filter, table.writer(), message)) {
        // On a failed query the table is abandoned rather than finished before the error is
        // printed. On success, finish() supplies the exit code.
        table.abandon();
        printError(message);
        return kExitDatabaseError;
    }
    return table.finish();
}

} // namespace quorin::cli
