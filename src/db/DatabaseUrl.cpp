#include "db/DatabaseUrl.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>
#include <QUrlQuery>

namespace quorin::db {

namespace {
constexpr int kDefaultPort = 5432;

bool hasScheme(const QString &text, QLatin1StringView scheme)
{
    return text.startsWith(scheme, Qt::CaseInsensitive);
}

// A password in any form: "user:secret@" before the host (the user part runs to the last "@", as a
// password may hold "@", "/" or "?"), or a password parameter. Errs on the side of finding one.
bool containsPassword(const QString &url)
{
    const QString rest = url.trimmed().section(QStringLiteral("://"), 1);
    const qsizetype at = rest.lastIndexOf(u'@');
    if (at >= 0 && rest.left(at).contains(u':'))
        return true;
    // Also catches ?password= or &password= in any letter case and with spaces, even in an address
    // QUrl would later reject.
    static const QRegularExpression parameter(QStringLiteral("[?&]\\s*password\\s*="), QRegularExpression::CaseInsensitiveOption);
    return parameter.match(rest).hasMatch();
}
} // namespace

bool isServerUrl(const QString &text)
{
    const QString trimmed = text.trimmed();
    return hasScheme(trimmed, QLatin1StringView("postgresql://")) || hasScheme(trimmed, QLatin1StringView("postgres://"));
}

QString DatabaseLocation::displayText() const
{
    if (!isServer())
        return filePath;
    QString text = QStringLiteral("postgresql://");
    if (!user.isEmpty())
        text += QString::fromUtf8(QUrl::toPercentEncoding(user)) + u'@';
    const bool socketFolder = host.startsWith(u'/');
    if (!socketFolder)
        text += host;
    // For a network host the default port 5432 is left out.
    if (port != kDefaultPort || socketFolder)
        text += u':' + QString::number(port);
    text += u'/' + QString::fromUtf8(QUrl::toPercentEncoding(databaseName));
    if (socketFolder)
        text += QStringLiteral("?host=") + host;
    return text;
}

std::optional<DatabaseLocation> parseDatabaseLocation(const QString &text, QString &error)
{
    DatabaseLocation location;
    if (!isServerUrl(text)) {
        if (text.trimmed().isEmpty()) {
            error = QStringLiteral("未指定数据库");
            return std::nullopt;
        }
        // The path is kept untrimmed; only the emptiness test trims it.
        location.filePath = text;
        return location;
    }
    // A password in a setting file or a command line is readable by anyone who sees either. It is
    // looked for before anything else, in the text as typed, so that no later complaint about a
    // malformed address can quote it; and no complaint quotes the address at all.
    if (containsPassword(text)) {
        error = QStringLiteral("数据库地址中不能写密码：Quorin 不保存密码，请用 ~/.pgpass、PGPASSWORD 或 pg_service.conf 提供");
        return std::nullopt;
    }
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().contains(u' ')) {
        error = QStringLiteral("数据库地址无效：请写成 postgresql://user@host:5432/quorin");
        return std::nullopt;
    }
    location.engine = Engine::PostgreSQL;
    location.user = url.userName();
    location.host = url.host();
    // url.port returns 5432 when the URL names no port.
    location.port = url.port(kDefaultPort);
    if (location.port <= 0 || location.port > 65535) {
        error = QStringLiteral("数据库地址的端口无效");
        return std::nullopt;
    }
    QString path = url.path();
    // The path's leading '/' is dropped. A further '/' would mean more than one segment, which
    // cannot name a database.
    if (path.startsWith(u'/'))
        path.remove(0, 1);
    location.databaseName = path;
    if (location.databaseName.isEmpty() || location.databaseName.contains(u'/')) {
        error = QStringLiteral("数据库地址须写明数据库名，例如 postgresql://user@host:5432/quorin");
        return std::nullopt;
    }
    const QUrlQuery query(url);
    // Keys are decoded before they are compared, so a password key written with percent escapes,
    // which the raw pattern in containsPassword misses, is still refused here. A host or port
    // parameter overrides the one in the authority.
    for (const auto &[key, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (key == QLatin1String("host")) {
            location.host = value;
        } else if (key == QLatin1String("port")) {
            bool ok = false;
            location.port = value.toInt(&ok);
            if (!ok || location.port <= 0 || location.port > 65535) {
                error = QStringLiteral("数据库地址的端口无效");
                return std::nullopt;
            }
        } else if (key == QLatin1String("password")) {
            error = QStringLiteral("数据库地址中不能写密码：Quorin 不保存密码，请用 ~/.pgpass、PGPASSWORD 或 pg_service.conf 提供");
            return std::nullopt;
        } else {
            // Only host and port are accepted; the message quotes the key alone.
            error = QStringLiteral("数据库地址中有不认识的参数: %1").arg(key);
            return std::nullopt;
        }
    }
    return location;
}

Engine engineOf(const QSqlDatabase &database)
{
    // Any driver other than QPSQL is taken as SQLite.
    return database.driverName() == QLatin1String("QPSQL") ? Engine::PostgreSQL : Engine::SQLite;
}

QString locationDisplayText(const QString &location)
{
    // A file path is shown with the system's separators; a refused URL shows only its reason, in
    // parentheses.
    if (!isServerUrl(location))
        return QDir::toNativeSeparators(location);
    QString error;
    const std::optional<DatabaseLocation> server = parseDatabaseLocation(location, error);
    return server ? server->displayText() : QStringLiteral("（%1）").arg(error);
}

QStringList settingFileCandidates()
{
    QStringList files;
    // applicationDirPath needs an application object, so the file beside the program is listed
    // only once one exists.
    if (QCoreApplication::instance())
        files << QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("quorin.ini"));
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (!config.isEmpty())
        files << QDir(config).filePath(QStringLiteral("Quorin/quorin.ini"));
    return files;
}

QString configuredDatabaseUrl()
{
    for (const QString &file : settingFileCandidates()) {
        if (!QFileInfo(file).isFile())
            continue;
        QSettings settings(file, QSettings::IniFormat);
        // A blank url in one file falls through to the next, so the first non-empty one wins.
        const QString url = settings.value(QStringLiteral("database/url")).toString().trimmed();
        if (!url.isEmpty())
            return url;
    }
    return {};
}

} // namespace quorin::db
