#include "cli/CliSupport.h"

#include "analysis/CycleStatistics.h"
#include "db/NetworkShare.h"
#include "db/Schema.h"
#include "db/SqlExecutor.h"
#include "db/TextHelpers.h"

#include <QDate>

#include <cstdio>

namespace quorin::cli {

void printOut(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

void printError(const QString &text)
{
    const QByteArray bytes = (text + u'\n').toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
}

bool parseArguments(QCommandLineParser &parser, const QStringList &args, const QString &description, int &exitCode,
                    qsizetype operands)
{
    parser.setApplicationDescription(description);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help."));
    parser.addOption(help);
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    QStringList withProgram = args;
    withProgram.prepend(QStringLiteral("quorin-cli"));
    if (!parser.parse(withProgram)) {
        printError(QStringLiteral("quorin-cli %1: %2").arg(args.value(0), parser.errorText()));
        exitCode = kExitUsage;
        return false;
    }
    if (parser.isSet(help)) {
        QString text = parser.helpText();
        // The usage line names the program as it was started (a full path): name it as typed.
        const qsizetype lineEnd = text.indexOf(u'\n');
        text.replace(0, lineEnd, QStringLiteral("Usage: quorin-cli %1 [options]").arg(args.value(0)));
        printOut(text);
        exitCode = kExitOk;
        return false;
    }
    const QStringList extra = parser.positionalArguments();
    if (extra.size() > 1 + operands) {
        printError(QStringLiteral("quorin-cli %1: unexpected argument '%2'").arg(args.value(0), extra.value(1 + operands)));
        exitCode = kExitUsage;
        return false;
    }
    return true;
}

QCommandLineOption databaseOption()
{
    return QCommandLineOption(QStringLiteral("db"),
                              QStringLiteral("The data file, or a PostgreSQL server as postgresql://user@host:5432/database (no"
                                             " password: libpq reads ~/.pgpass, PGPASSWORD or a service file). Default: the url"
                                             " in quorin.ini, else data/data.mdb beside the program, or in the user's data"
                                             " folder when installed; --version names it."),
                              QStringLiteral("PATH|URL"));
}

QString databasePath(const QCommandLineParser &parser)
{
    const QString path = parser.value(QStringLiteral("db"));
    return path.isEmpty() ? db::defaultDatabaseLocation() : path;
}

bool readInteger(const QCommandLineParser &parser, const QCommandLineOption &option, qint64 minimum, qint64 &value)
{
    if (!parser.isSet(option))
        return true;
    bool ok = false;
    const qint64 read = parser.value(option).toLongLong(&ok);
    if (!ok || read < minimum) {
        printError(QStringLiteral("quorin-cli: --%1 needs a whole number of at least %2, not '%3'")
                       .arg(option.names().constFirst())
                       .arg(minimum)
                       .arg(parser.value(option)));
        return false;
    }
    value = read;
    return true;
}

bool readDate(const QCommandLineParser &parser, const QCommandLineOption &option, QDate &value)
{
    if (!parser.isSet(option))
        return true;
    const QDate read = parseDateText(parser.value(option));
    if (!read.isValid()) {
        printError(QStringLiteral("quorin-cli: --%1 needs a date as yyyy-MM-dd, not '%2'")
                       .arg(option.names().constFirst(), parser.value(option)));
        return false;
    }
    value = read;
    return true;
}

std::unique_ptr<db::DataStore> openExistingDatabase(const QString &path, int &exitCode)
{
    QString error;
    auto store = db::DataStore::open(path, db::DataStore::OpenMode::ExistingOnly, error);
    if (!store) {
        printError(db::queryErrorMessage(error));
        exitCode = kExitDatabaseError;
        return nullptr;
    }
    if (!store->schemaProblem().isEmpty()) {
        printError(QStringLiteral("quorin-cli: %1 is not a Quorin data file (%2)").arg(path, store->schemaProblem()));
        exitCode = kExitUsage;
        return nullptr;
    }
    if (const std::optional<QString> notice = db::takeNetworkShareNotice(store->filePath()))
        printError(*notice);
    return store;
}

bool chooseListEntries(const QString &command, const QStringList &list, const QStringList &names, const QString &what,
                       QStringList &chosen)
{
    if (names.isEmpty()) {
        chosen = list;
        return true;
    }
    QList<bool> picked(list.size(), false);
    for (const QString &name : names) {
        bool found = false;
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (analysis::sameKeyText(list[i], name)) {
                picked[i] = true;
                found = true;
            }
        }
        if (!found) {
            printError(QStringLiteral("quorin-cli %1: no %2 '%3' in the data file").arg(command, what, name));
            return false;
        }
    }
    chosen.clear();
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (picked[i])
            chosen << list[i];
    }
    return true;
}

} // namespace quorin::cli
