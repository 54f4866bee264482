#include "QuorinVersion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Puts quorin-cli at path: a hard link where the file system allows one (cheap), else a copy. Not a
// symbolic link: the program would then see the build folder as its own.
bool placeProgram(const QString &path)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    const QByteArray from = QFile::encodeName(QStringLiteral(QUORIN_CLI_PATH));
    const QByteArray to = QFile::encodeName(path);
    return ::link(from.constData(), to.constData()) == 0 || QFile::copy(QStringLiteral(QUORIN_CLI_PATH), path);
}

struct ProgramRun {
    int exitCode = -1;
    QStringList lines;
    QString err;
};

ProgramRun runProgram(const QString &program, const QStringList &args, const QString &dataHome)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    process.setProcessEnvironment(environment);
    process.start(program, args);
    process.waitForFinished(60000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts),
            QString::fromUtf8(process.readAllStandardError())};
}

} // namespace

// quorin-cli placed as an install, a portable folder and an install with its own data/ beside it:
// --version names the file, and init (without --db) creates exactly that one.
TEST(CliDataLocation, VersionNamesTheFileThatCommandsUse)
{
    struct Case {
        const char *name;
        const char *programDir;  // below the test's folder
        const char *makeFolders; // folders made before the run, ";"-separated, below the test's folder
        bool inUserFolder;
    };
    const Case cases[] = {
        {"installed under a prefix", "usr/bin", "usr/share/quorin", true},
        {"portable folder", "portable", "", false},
        {"install with data/ kept beside the program", "opt/bin", "opt/share/quorin;opt/bin/data", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        const QDir top(root.path());
        for (const QString &folder : QString::fromUtf8(c.makeFolders).split(u';', Qt::SkipEmptyParts))
            ASSERT_TRUE(top.mkpath(folder));
        const QString programDir = top.filePath(QString::fromUtf8(c.programDir));
        const QString program = QDir(programDir).filePath(QStringLiteral("quorin-cli"));
        ASSERT_TRUE(placeProgram(program));
        const QString dataHome = top.filePath(QStringLiteral("xdg"));
        const QString expected = c.inUserFolder ? QDir(dataHome).filePath(QStringLiteral("Quorin/data/data.mdb"))
                                                : QDir(programDir).filePath(QStringLiteral("data/data.mdb"));
        const QString other = c.inUserFolder ? QDir(programDir).filePath(QStringLiteral("data/data.mdb"))
                                             : QDir(dataHome).filePath(QStringLiteral("Quorin/data/data.mdb"));

        const ProgramRun version = runProgram(program, {QStringLiteral("--version")}, dataHome);
        EXPECT_EQ(version.exitCode, 0) << version.err.toStdString();
        EXPECT_EQ(version.lines, (QStringList{QStringLiteral("Quorin ") + QString::fromLatin1(quorin::version::text), QStringLiteral("数据文件：") + expected}));

        const ProgramRun init = runProgram(program, {QStringLiteral("init")}, dataHome);
        EXPECT_EQ(init.exitCode, 0) << init.err.toStdString();
        EXPECT_TRUE(QFileInfo::exists(expected));
        EXPECT_FALSE(QFileInfo::exists(other));
    }
}
