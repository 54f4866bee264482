#include "db/StartupChecks.h"

#include "db/DatabaseUrl.h"
#include "db/NetworkShare.h"

#include <QDir>
#include <QFileInfo>

namespace quorin::db {

StartupReport runStartupChecks(const QString &dataFile, const QDateTime &now)
{
    StartupReport report;
    if (isServerUrl(dataFile)) {
        // The server keeps and checks its own data; only the bin's expired batches go.
        report.binPurge = purgeExpiredBatches(dataFile, binKeepDays());
        return report;
    }
    report.networkNotice = takeNetworkShareNotice(dataFile);
    report.fileExists = QFileInfo::exists(dataFile);
    if (!report.fileExists)
        return report; // created with its tables on first use: nothing to check or keep yet
    report.integrity = checkDataFile(dataFile, CheckDepth::Quick);
    if (!report.integrity.ok) {
        report.goodBackup = newestGoodBackup(backupFolderFor(dataFile));
        return report;
    }
    report.automaticBackup = runAutomaticBackup(dataFile, now);
    report.binPurge = purgeExpiredBatches(dataFile, binKeepDays());
    return report;
}

QString integrityFailureMessage(const StartupReport &report)
{
    QString text = QStringLiteral("数据文件检查发现错误：%1").arg(report.integrity.problem);
    if (report.goodBackup)
        text += QStringLiteral("\n最新的完好备份是 %1。\n是否用它恢复数据？（当前数据会先另存一份）")
                    .arg(QDir::toNativeSeparators(*report.goodBackup));
    else
        text += QStringLiteral("\n没有找到完好的备份。");
    return text;
}

} // namespace quorin::db
