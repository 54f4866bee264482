/*
 * Runs the exit probe program on a data file in a new temporary folder. It passes only if the
 * probe exits normally with code 0 within a minute.
 */
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(DataStore, ProgramEndsCleanlyWithTheDataFileOpen)
{
    QTemporaryDir dir;
    QProcess probe;
    probe.start(QStringLiteral(QUORIN_EXIT_PROBE_PATH), {dir.filePath(QStringLiteral("data/data.mdb"))});
    ASSERT_TRUE(probe.waitForFinished(60000));
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit) << "crashed on the way out";
    EXPECT_EQ(probe.exitCode(), 0);
}
