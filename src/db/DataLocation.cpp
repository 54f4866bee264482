#include "db/DataLocation.h"

#include "QuorinVersion.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace quorin::db {

namespace {
const QString kDataFile = QStringLiteral("data/data.mdb");
const QString kInstalledShare = QStringLiteral("../share/quorin");
} // namespace

DataPlacement dataPlacementFor(const ProgramFolderFacts &facts)
{
    if (facts.dataFolderExists)
        return DataPlacement::BesideProgram;
    // Without a user folder (no HOME) there is nowhere else to go; opening then says why it failed.
    if (facts.userDataDir.isEmpty())
        return DataPlacement::BesideProgram;
    if (facts.insideInstallTree || !facts.programDirWritable)
        return DataPlacement::UserFolder;
    return DataPlacement::BesideProgram;
}

QString dataFilePathFor(const ProgramFolderFacts &facts)
{
    const QString folder = dataPlacementFor(facts) == DataPlacement::UserFolder ? facts.userDataDir : facts.programDir;
    return QDir(folder).filePath(kDataFile);
}

QString shippedFilePathFor(const ProgramFolderFacts &facts, const QString &fileName)
{
    const QDir programDir(facts.programDir);
    if (facts.insideInstallTree)
        return QDir::cleanPath(programDir.filePath(kInstalledShare + u'/' + fileName));
    return programDir.filePath(fileName);
}

ProgramFolderFacts programFolderFacts()
{
    ProgramFolderFacts facts;
    facts.programDir = QCoreApplication::applicationDirPath();
    const QDir programDir(facts.programDir);
    facts.dataFolderExists = QFileInfo(programDir.filePath(QStringLiteral("data"))).isDir();
    facts.programDirWritable = QFileInfo(facts.programDir).isWritable();
    facts.insideInstallTree = QFileInfo(programDir.filePath(kInstalledShare)).isDir();
    // The generic folder plus the program's name, not AppDataLocation itself: that one follows the
    // running program's name, and quorin-cli must find the same file as Quorin.
    const QString generic = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (!generic.isEmpty())
        facts.userDataDir = QDir(generic).filePath(QString::fromLatin1(version::applicationTitle));
    return facts;
}

QString locateDataFile()
{
    return dataFilePathFor(programFolderFacts());
}

QString locateShippedFile(const QString &fileName)
{
    return shippedFilePathFor(programFolderFacts(), fileName);
}

} // namespace quorin::db
