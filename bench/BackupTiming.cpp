// One checked backup of an existing data file, for timing with /usr/bin/time: the full check (a backup
// the user asks for, and the automatic one before it checked quickly) or the quick check (the daily
// automatic backup). Prints the CPU time the process used.
//   backup_timing DATAFILE TARGET full|quick
#include "db/Backup.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <ctime>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4 || (args[3] != QLatin1String("full") && args[3] != QLatin1String("quick"))) {
        std::fprintf(stderr, "usage: backup_timing DATAFILE TARGET full|quick\n");
        return 2;
    }
    const quorin::db::CheckDepth depth = args[3] == QLatin1String("full") ? quorin::db::CheckDepth::Full
                                                                         : quorin::db::CheckDepth::Quick;
    QElapsedTimer wall;
    wall.start();
    const quorin::db::BackupOutcome outcome = quorin::db::backupDataFile(args[1], args[2], depth);
    std::printf("%s check: %s; CPU %.2f s, wall %.2f s\n", qPrintable(args[3]), qPrintable(outcome.message),
                double(std::clock()) / CLOCKS_PER_SEC, wall.elapsed() / 1000.0);
    return outcome.ok ? 0 : 1;
}
