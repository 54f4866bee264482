#pragma once

#include <QStringList>

namespace quorin::cli {

// Each subcommand takes its arguments (the first being its own name) and returns the exit code.
int runInit(const QStringList &args);
int runSample(const QStringList &args);
int runCycle(const QStringList &args);
int runDue(const QStringList &args);
int runReliability(const QStringList &args);
int runBackup(const QStringList &args);
int runRestore(const QStringList &args);
int runImport(const QStringList &args);
int runStats(const QStringList &args);
int runCopy(const QStringList &args);
int runEquipment(const QStringList &args);
int runWork(const QStringList &args);
int runDelete(const QStringList &args);
int runBin(const QStringList &args);
int runLog(const QStringList &args);

} // namespace quorin::cli
