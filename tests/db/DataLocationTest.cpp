/*
 * Tests where the data file and shipped files are placed. dataFilePathFor and shippedFilePathFor
 * depend only on a ProgramFolderFacts value, so their rules are checked as tables of invented
 * folders. The last test gathers the facts of the running test program with programFolderFacts,
 * with XDG_DATA_HOME pointed at a temporary folder. It then checks that locateDataFile and
 * locateShippedFile agree with those facts.
 */
#include "db/DataLocation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorin::db;

namespace {
// One row of the placement table: facts about a program folder and the data file path they must
// give.
struct PlacementCase {
    const char *name;
    const char *programDir;
    bool dataFolderExists;
    bool programDirWritable;
    bool insideInstallTree;
    const char *userDataDir;
    const char *expectedDataFile;
};

// Aggregate initialisation, so the arguments must follow the order of ProgramFolderFacts' members.
ProgramFolderFacts factsOf(const PlacementCase &c)
{
    return ProgramFolderFacts{QString::fromUtf8(c.programDir), c.dataFolderExists, c.programDirWritable,
                              c.insideInstallTree, QString::fromUtf8(c.userDataDir)};
}

// Sets an environment variable for the test's life.
class EnvGuard {
public:
    // Records whether the variable was set and its old value before overwriting, so the destructor
    // can restore it or unset it; only the name pointer is kept, so the name must outlive the
    // guard, as a string literal does.
    EnvGuard(const char *name, const QByteArray &value) : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~EnvGuard()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};
} // namespace

// In these rows an existing data/ beside the program wins, even read-only or inside an install.
// Without one, a writable folder outside an install tree is used. Otherwise the user data folder
// is used, as when root can write /usr/bin that lies inside an install tree. With an empty user
// folder, the file goes beside the program.
TEST(DataLocation, RuleAsATable)
{
    const char *user = "/home/li/.local/share/Quorin";
    const PlacementCase cases[] = {
        {"build tree: writable program folder, no data yet", "/home/li/quorin/build/bin", false, true, false, user,
         "/home/li/quorin/build/bin/data/data.mdb"},
        {"make run folder with its data", "/home/li/quorin/run", true, true, false, user, "/home/li/quorin/run/data/data.mdb"},
        {"portable copy on a read-only share keeps its existing data/", "/mnt/share/quorin", true, false, false, user,
         "/mnt/share/quorin/data/data.mdb"},
        {"read-only install", "/usr/bin", false, false, true, user, "/home/li/.local/share/Quorin/data/data.mdb"},
        {"install run by root, who can write /usr/bin", "/usr/bin", false, true, true, "/root/.local/share/Quorin",
         "/root/.local/share/Quorin/data/data.mdb"},
        {"read-only folder that no install made", "/opt/quorin", false, false, false, user,
         "/home/li/.local/share/Quorin/data/data.mdb"},
        {"data/ put beside an installed program stays in use", "/opt/quorin/bin", true, false, true, user,
         "/opt/quorin/bin/data/data.mdb"},
        {"no user folder known: beside the program, where opening says what failed", "/usr/bin", false, false, true, "",
         "/usr/bin/data/data.mdb"},
    };
    for (const PlacementCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dataFilePathFor(factsOf(c)), QString::fromUtf8(c.expectedDataFile));
    }
}

// Inside an install tree a shipped file is found in share/quorin under the bin folder's parent,
// e.g. /home/li/apps/bin gives /home/li/apps/share/quorin. Outside one it sits beside the program,
// whether the folder is writable or not.
TEST(DataLocation, ShippedFilesFollowTheInstall)
{
    struct Case {
        const char *name;
        const char *programDir;
        bool insideInstallTree;
        bool programDirWritable;
        const char *expected;
    };
    const Case cases[] = {
        {"installed under /usr", "/usr/bin", true, false, "/usr/share/quorin/quorinhelp.html"},
        {"installed under a prefix, writable", "/home/li/apps/bin", true, true, "/home/li/apps/share/quorin/quorinhelp.html"},
        {"build tree", "/home/li/quorin/build/bin", false, true, "/home/li/quorin/build/bin/quorinhelp.html"},
        {"read-only portable copy", "/mnt/share/quorin", false, false, "/mnt/share/quorin/quorinhelp.html"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Only the three fields the table varies are set; the others keep their default values.
        ProgramFolderFacts facts;
        facts.programDir = QString::fromUtf8(c.programDir);
        facts.insideInstallTree = c.insideInstallTree;
        facts.programDirWritable = c.programDirWritable;
        EXPECT_EQ(shippedFilePathFor(facts, QStringLiteral("quorinhelp.html")), QString::fromUtf8(c.expected));
    }
}

TEST(DataLocation, FactsOfTheRunningProgram)
{
    QTemporaryDir xdg;
    ASSERT_TRUE(xdg.isValid());
    // XDG_DATA_HOME is redirected so userDataDir is predictable; the guard restores the variable
    // when the test ends.
    EnvGuard dataHome("XDG_DATA_HOME", QFile::encodeName(xdg.path()));
    const ProgramFolderFacts facts = programFolderFacts();
    const QString programDir = QCoreApplication::applicationDirPath();
    EXPECT_EQ(facts.programDir, programDir);
    // The test programs sit in the build tree: writable, no install around them.
    EXPECT_TRUE(facts.programDirWritable);
    EXPECT_FALSE(facts.insideInstallTree);
    // dataFolderExists follows what is on disk, so it is compared with the folder rather than a
    // fixed value.
    EXPECT_EQ(facts.dataFolderExists, QDir(programDir).exists(QStringLiteral("data")));
    // The same folder whichever program asks (Quorin or quorin-cli).
    EXPECT_EQ(facts.userDataDir, QDir(xdg.path()).filePath(QStringLiteral("Quorin")));
    // The build-tree folder is writable and outside an install tree, so the data file goes beside
    // the program even though a user folder is known.
    EXPECT_EQ(locateDataFile(), QDir(programDir).filePath(QStringLiteral("data/data.mdb")));
    EXPECT_EQ(locateShippedFile(QStringLiteral("quorinhelp.html")), QDir(programDir).filePath(QStringLiteral("quorinhelp.html")));
}
