/*
 * Checks db::provideRuntimeFolder in two situations. With XDG_RUNTIME_DIR unset, it must set the
 * variable to a per-user folder under TMPDIR and create that folder with no group or other
 * permissions. QStandardPaths must then return that folder without logging anything. With the
 * variable already set, the call must leave it alone. EnvironmentValue guards each variable so the
 * process environment is back as it was afterwards, and recordWarning collects non-debug messages
 * while it is the installed handler.
 */
#include "db/RuntimeFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

using namespace quorin;

namespace {

// Sets (or removes) an environment variable for the life of the object.
class EnvironmentValue {
public:
    EnvironmentValue(const char *name, std::optional<QByteArray> value) : m_name(name)
    {
        // The earlier value is kept only when the variable was set, so the destructor can tell
        // "was unset" (m_kept empty) from "was set to an empty value".
        if (qEnvironmentVariableIsSet(name))
            m_kept = qgetenv(name);
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    // A kept value is put back; otherwise the variable is removed, so a variable set here does not
    // leak into later tests.
    ~EnvironmentValue()
    {
        if (m_kept)
            qputenv(m_name, *m_kept);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    std::optional<QByteArray> m_kept;
};

// Global because qInstallMessageHandler takes a plain function pointer, and the handler has no
// other way to reach the list.
QStringList warnings;
void recordWarning(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg)
        warnings << message;
}

} // namespace

// Started by cron or outside a login session: Qt finds its runtime folder without a word.
TEST(RuntimeFolder, MadeQuietlyWhenTheSessionNamesNone)
{
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    // The runtime folder is expected inside the temporary folder, so it is removed along with it.
    const EnvironmentValue tmp("TMPDIR", QFile::encodeName(temporary.path()));
    // Fixes the name the expected folder is built from: "runtime-" followed by this value.
    const EnvironmentValue user("USER", QByteArray("quorin-test"));
    {
        const EnvironmentValue runtime("XDG_RUNTIME_DIR", std::nullopt);
        db::provideRuntimeFolder();
        const QString folder = temporary.filePath(QStringLiteral("runtime-quorin-test"));
        EXPECT_EQ(qEnvironmentVariable("XDG_RUNTIME_DIR"), folder);
        const QFileInfo info(folder);
        ASSERT_TRUE(info.isDir());
        // Only the group and other bits are kept by the mask, and they must all be clear.
        EXPECT_EQ(info.permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther),
                  QFileDevice::Permissions()) << "private to the user";
        warnings.clear();
        // The handler is swapped in only around the one call and then restored, so messages from
        // elsewhere are not counted.
        const QtMessageHandler previous = qInstallMessageHandler(recordWarning);
        const QString used = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        qInstallMessageHandler(previous);
        EXPECT_EQ(used, folder);
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
    }
    // A folder the session names is left as it is.
    const EnvironmentValue runtime("XDG_RUNTIME_DIR", QFile::encodeName(temporary.path()));
    db::provideRuntimeFolder();
    EXPECT_EQ(qEnvironmentVariable("XDG_RUNTIME_DIR"), temporary.path());
}
