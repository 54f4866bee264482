#pragma once

#include "db/CsvTable.h"
#include "db/DataStore.h"

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <memory>

namespace quorin::cli {

// Exit codes shared by every subcommand.
inline constexpr int kExitOk = 0;
inline constexpr int kExitDatabaseError = 1; // the "查询错误: …" text was printed
inline constexpr int kExitUsage = 2;         // bad arguments, a refused input, nothing to print
inline constexpr int kExitFileError = 3;     // an output file could not be written

// Qt's own texts (the option parser's errors, its "Options:" heading) in Chinese like ours.
void installQtTranslation();

void printOut(const QString &text); // UTF-8 to standard output
void printError(const QString &text); // one line to standard error

// What every import prints after reading its file: the encoding, the counts, each refused row.
void printImportCheck(const QString &encoding, qsizetype goodRows, const QList<db::CsvRowRefusal> &refusals);

// The exit code once the command is done: standard output is flushed and its error state read, so
// that a cut result (a full disk, /dev/full, a closed pipe) is never reported as success; such a
// failure says "写入失败：…" on standard error and exits with kExitFileError.
int finishStandardOutput(int exitCode);

// Parses a subcommand's arguments (args[0] is the subcommand). On "--help" prints the help and
// sets exitCode to 0; on a bad argument prints one line and sets exitCode to 2. Returns true when
// the command should go on. `operands`: how many words besides the options the command takes (they
// follow the command's name in positionalArguments()).
bool parseArguments(QCommandLineParser &parser, const QStringList &args, const QString &description, int &exitCode,
                    qsizetype operands = 0);

// The --db option every subcommand has; defaults to the program's own data file.
QCommandLineOption databaseOption();
QString databasePath(const QCommandLineParser &parser);

// A whole number option; false (with a one-line error printed) when the text is not one.
bool readInteger(const QCommandLineParser &parser, const QCommandLineOption &option, qint64 minimum, qint64 &value);
// An ISO date option.
bool readDate(const QCommandLineParser &parser, const QCommandLineOption &option, QDate &value);

// The chosen entries of an analysis list, in list order (all of them when no name is given). A name
// matches an entry the way the data file compares them (letter case ignored); a name that matches
// none is reported ("quorin-cli COMMAND: no WHAT 'NAME' in the data file") and refused, since the
// windows can only select what their lists show.
bool chooseListEntries(const QString &command, const QStringList &list, const QStringList &names, const QString &what,
                       QStringList &chosen);

// Opens an existing data file of ours; prints the reason and returns nullptr otherwise.
std::unique_ptr<db::DataStore> openExistingDatabase(const QString &path, int &exitCode);

} // namespace quorin::cli
