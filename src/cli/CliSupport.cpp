/*
 * Shared plumbing for the subcommands: argument parsing with a --help that prints and stops, the
 * --db option and its fallback, readers for integer and date options, opening an existing data
 * file, choosing list entries by name, and writing to standard output and error. Writes to
 * standard output record the first failing errno in a function-local static. finishStandardOutput
 * is meant to run last: that recorded failure, or one that only shows at the final flush, turns
 * the exit code into kExitFileError.
 */
#include "cli/CliSupport.h"

#include "db/NetworkShare.h"
#include "db/Schema.h"
#include "db/SqlExecutor.h"
#include "db/TextHelpers.h"

#include <QCoreApplication>
#include <QDate>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cerrno>
#include <cstdio>

namespace quorin::cli {

// The translator is static because installTranslator keeps only a pointer, and a local object
// would be destroyed while still installed. If loading fails, nothing is installed and Qt's own
// texts are left untranslated.
void installQtTranslation()
{
    static QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTexts);
}

namespace {

// The first reason a write to standard output failed, kept for the closing message.
int &firstOutputFailure()
{
    // Zero means no write has failed yet. printOut only stores a reason while this is still zero,
    // so later failures never overwrite the first one.
    static int reason = 0;
    return reason;
}

QString outputFailureText(int reason)
{
    switch (reason) {
    case ENOSPC:
        return QStringLiteral("磁盘已满");
    case EDQUOT:
        return QStringLiteral("超出磁盘配额");
    case EFBIG:
        return QStringLiteral("文件过大");
    case EPIPE:
        return QStringLiteral("接收方已关闭");
    case EIO:
        return QStringLiteral("输入输出错误");
    case EBADF:
        return QStringLiteral("标准输出未打开");
    default:
        return QStringLiteral("错误代码 %1").arg(reason);
    }
}

} // namespace

void printOut(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    // errno is cleared first so that the value read after a short fwrite belongs to this write. If
    // fwrite fails without setting errno, 0 is stored, which leaves the slot open for a later
    // failure that does carry a reason.
    errno = 0;
    if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) != size_t(bytes.size()) && firstOutputFailure() == 0)
        firstOutputFailure() = errno;
}

void printError(const QString &text)
{
    const QByteArray bytes = (text + u'\n').toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
}

void printImportCheck(const QString &encoding, qsizetype goodRows, const QList<db::CsvRowRefusal> &refusals)
{
    QString report = QStringLiteral("文件编码: %1\n正确记录: %2 行\n错误记录: %3 行\n").arg(encoding).arg(goodRows).arg(refusals.size());
    for (const db::CsvRowRefusal &refusal : refusals)
        report += QStringLiteral("第%1行: %2\n").arg(refusal.line).arg(refusal.reason);
    printOut(report);
}

int finishStandardOutput(int exitCode)
{
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    // The reason printOut recorded takes precedence over the errno of the flush. For example, if a
    // write stored ENOSPC and the flush then fails with another code, the message still names the
    // full disk.
    const int reason = firstOutputFailure() != 0 ? firstOutputFailure() : errno;
    // ferror is checked as well as the flush result, because the stream's error indicator stays
    // set by any earlier failed write even when this flush succeeds.
    if (flushed && !std::ferror(stdout))
        return exitCode;
    QString text = QStringLiteral("写入失败：标准输出");
    if (reason != 0)
        text += QStringLiteral("（%1）").arg(outputFailureText(reason));
    printError(text);
    return kExitFileError;
}

bool parseArguments(QCommandLineParser &parser, const QStringList &args, const QString &description, int &exitCode,
                    qsizetype operands)
{
    parser.setApplicationDescription(description);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("显示本帮助。"));
    parser.addOption(help);
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    QStringList withProgram = args;
    // QCommandLineParser::parse skips the first element as the program name, so a placeholder is
    // put in front. args[0], the subcommand's name, then becomes positional argument 0.
    withProgram.prepend(QStringLiteral("quorin-cli"));
    if (!parser.parse(withProgram)) {
        printError(QStringLiteral("quorin-cli %1：参数错误（%2）").arg(args.value(0), parser.errorText()));
        exitCode = kExitUsage;
        return false;
    }
    if (parser.isSet(help)) {
        QString text = parser.helpText();
        // The usage line names the program as it was started (a full path): name it as typed.
        const qsizetype lineEnd = text.indexOf(u'\n');
        text.replace(0, lineEnd, QStringLiteral("用法：quorin-cli %1 [选项]").arg(args.value(0)));
        printOut(text);
        exitCode = kExitOk;
        return false;
    }
    const QStringList extra = parser.positionalArguments();
    // Index 0 of the positional arguments is the subcommand itself, so 1 + operands words are
    // allowed. For example, with operands 1, "equipment list" passes, while "equipment list x" is
    // refused, naming "x" at index 2. Having fewer words than operands is not refused here.
    if (extra.size() > 1 + operands) {
        printError(QStringLiteral("quorin-cli %1：多余的参数 '%2'").arg(args.value(0), extra.value(1 + operands)));
        exitCode = kExitUsage;
        return false;
    }
    return true;
}

QCommandLineOption databaseOption()
{
    return QCommandLineOption(QStringLiteral("db"),
                              QStringLiteral("数据文件，或 PostgreSQL 服务器 postgresql://user@host:5432/database（不写密码：libpq 从"
                                             " ~/.pgpass、PGPASSWORD 或服务文件读取）。默认：quorin.ini 中的 url；否则便携程序用程序旁的"
                                             " data/data.mdb，安装的程序用 ~/.local/share/Quorin/data/data.mdb；--version 显示所用的文件。"),
                              QStringLiteral("文件|地址"));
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
    // toLongLong fails on text that is not a whole number within qint64, so such text takes the
    // error path. With minimum 0, "-3" parses but is still refused, and value is left unchanged.
    const qint64 read = parser.value(option).toLongLong(&ok);
    if (!ok || read < minimum) {
        printError(QStringLiteral("quorin-cli：--%1 需要不小于 %2 的整数，而不是 '%3'")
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
        printError(QStringLiteral("quorin-cli：--%1 需要 yyyy-MM-dd 形式的日期，而不是 '%2'")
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
    // A file that opens but reports a schema problem gets the usage code, not the database one,
    // since the open itself worked.
    if (!store->schemaProblem().isEmpty()) {
        printError(QStringLiteral("quorin-cli：%1 不是 Quorin 数据文件（%2）").arg(path, store->schemaProblem()));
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
    // Matches are marked by index rather than appended as they are found, so the result keeps list
    // order and holds each entry once. For example, list [A, B, C] with names [c, a, A] gives [A,
    // C]. A name that folds equal to several entries marks all of them.
    QList<bool> picked(list.size(), false);
    for (const QString &name : names) {
        bool found = false;
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (sameFoldedText(list[i], name)) {
                picked[i] = true;
                found = true;
            }
        }
        if (!found) {
            printError(QStringLiteral("quorin-cli %1：数据文件中没有%2 '%3'").arg(command, what, name));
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
