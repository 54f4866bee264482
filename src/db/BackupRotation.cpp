/*
 * Takes one automatic backup a day and prunes the older ones. runAutomaticBackup asks
 * automaticBackupDue whether the backup folder already holds an auto- copy dated today, clears
 * stale .part leftovers, copies the data file through backupDataFile with the quick check, and
 * only after a good copy lists the auto- files and removes those automaticBackupsToRemove picks. A
 * file is treated as an automatic backup only when its name fits the pattern that
 * automaticBackupName writes and automaticBackupTime parses back, so any other file in the folder
 * is never counted or removed.
 */
#include "db/BackupRotation.h"

#include "db/Backup.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <set>

namespace quorin::db {

namespace {
constexpr int kDailyCopies = 7;
constexpr int kWeeklyCopies = 4;
// An hour: a .part file modified longer ago than this is taken to be abandoned rather than still
// being written.
constexpr qint64 kStalePartSeconds = 3600;

struct Copy {
    QDateTime when;
    QString name;
};

// Year and ISO week as one sortable number.
int weekKey(const QDate &date)
{
    // ISO weeks can cross the calendar year: a date in early January that falls in week 53 of the
    // previous year gets that year times 100 plus 53, so it still sorts before week 1 of its own
    // calendar year; times 100 is enough because a week number never exceeds 53.
    int year = 0;
    const int week = date.weekNumber(&year);
    return year * 100 + week;
}
} // namespace

QString automaticBackupName(const QDateTime &when)
{
    return QStringLiteral("auto-%1.mdb").arg(when.toString(QStringLiteral("yyyyMMdd-HHmmss")));
}

QDateTime automaticBackupTime(const QString &fileName)
{
    // Anchored at both ends, so a name with anything added before or after is not an automatic
    // backup; a well-formed name with an impossible time, such as month 13, parses to an invalid
    // QDateTime and is likewise ignored.
    static const QRegularExpression pattern(QStringLiteral("^auto-(\\d{8}-\\d{6})\\.mdb$"));
    const QRegularExpressionMatch match = pattern.match(fileName);
    if (!match.hasMatch())
        return {};
    return QDateTime::fromString(match.captured(1), QStringLiteral("yyyyMMdd-HHmmss"));
}

QStringList automaticBackupsToRemove(const QStringList &fileNames)
{
    std::vector<Copy> copies;
    for (const QString &name : fileNames) {
        const QDateTime when = automaticBackupTime(name);
        if (when.isValid())
            copies.push_back({when, name});
    }
    // Newest first, so the first copy met of each day or week below is the newest one it has.
    std::sort(copies.begin(), copies.end(), [](const Copy &a, const Copy &b) { return a.when > b.when; });

    std::set<QString> keep;
    std::set<QDate> days;
    std::set<int> weeks;
    // A copy may be kept by either rule. Example: one copy a day for forty days, the newest seven
    // spanning two ISO weeks: those seven are kept, those two weeks already fill two of the four
    // week slots, and the newest copy of each of the two weeks before them is kept too, nine in
    // all.
    for (const Copy &copy : copies) { // newest first: the first copy seen of a day or week is its newest
        const QDate day = copy.when.date();
        if (!days.count(day) && int(days.size()) < kDailyCopies) {
            days.insert(day);
            keep.insert(copy.name);
        }
        const int week = weekKey(day);
        if (!weeks.count(week) && int(weeks.size()) < kWeeklyCopies) {
            weeks.insert(week);
            keep.insert(copy.name);
        }
    }
    // Walks the input again so the result keeps the caller's order; names that are not automatic
    // backups never appear in it.
    QStringList remove;
    for (const QString &name : fileNames) {
        if (automaticBackupTime(name).isValid() && !keep.count(name))
            remove << name;
    }
    return remove;
}

bool automaticBackupDue(const QString &backupFolder, const QDate &today)
{
    const QStringList names = QDir(backupFolder).entryList({QStringLiteral("auto-*.mdb")}, QDir::Files);
    // A name that fits the auto-*.mdb glob but not the exact pattern gives an invalid date, which
    // never equals today, so it does not make the backup count as done.
    return std::none_of(names.cbegin(), names.cend(),
                        [&](const QString &name) { return automaticBackupTime(name).date() == today; });
}

AutomaticBackupOutcome runAutomaticBackup(const QString &dataFile, const QDateTime &now)
{
    AutomaticBackupOutcome outcome;
    const QString folder = backupFolderFor(dataFile);
    // Not due: nothing in the folder is touched.
    if (!automaticBackupDue(folder, now.date())) {
        outcome.status = AutomaticBackupOutcome::Status::NotDue;
        return outcome;
    }
    // Leftovers of a backup that was killed part-way; a fresh one may belong to another Quorin.
    const QFileInfoList parts = QDir(folder).entryInfoList({QStringLiteral(".*.part")}, QDir::Files | QDir::Hidden);
    for (const QFileInfo &part : parts) {
        // secsTo is positive for files modified before now; a part touched within the hour is left
        // alone.
        if (part.lastModified().secsTo(now) > kStalePartSeconds)
            QFile::remove(part.absoluteFilePath());
    }

    // The quick check of the copy: see backupDataFile. The data file passed its check at this start.
    const BackupOutcome backup = backupDataFile(dataFile, folder + u'/' + automaticBackupName(now), CheckDepth::Quick);
    // status keeps its default of Failed, and rotation is skipped, so a failed copy never costs an
    // older one.
    if (!backup.ok) {
        outcome.message = QStringLiteral("自动") + backup.message; // "自动备份失败: …"
        return outcome;
    }
    // Listed after the copy so that today's new file takes part in rotation; being the newest, it
    // is always kept.
    const QStringList names = QDir(folder).entryList({QStringLiteral("auto-*.mdb")}, QDir::Files);
    for (const QString &name : automaticBackupsToRemove(names)) {
        // A file that cannot be removed stays and is simply left out of outcome.removed.
        if (QFile::remove(folder + u'/' + name))
            outcome.removed << name;
    }
    outcome.status = AutomaticBackupOutcome::Status::Done;
    outcome.message = QStringLiteral("已自动备份");
    return outcome;
}

} // namespace quorin::db
