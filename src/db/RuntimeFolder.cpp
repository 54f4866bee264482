/*
 * When XDG_RUNTIME_DIR is unset or empty, creates a folder under the temp path named after USER
 * (or "quorin"), restricts it to its owner, and exports it.
 */
#include "db/RuntimeFolder.h"

#include <QDir>
#include <QFile>
#include <QString>

namespace quorin::db {

void provideRuntimeFolder()
{
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return;
    const QString folder = QDir::tempPath() + QStringLiteral("/runtime-") + qEnvironmentVariable("USER", QStringLiteral("quorin"));
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder));
}

} // namespace quorin::db
