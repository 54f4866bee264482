#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace quorin::ui {

enum class RegistryRoot { LocalMachine };

// Reads a text value from the registry where there is one; false (and an empty value) elsewhere
// or when the value cannot be read.
bool GetKeyValue(RegistryRoot root, const QString &keyName, const QString &valueName, QString &value);

// The system-information tools looked for on PATH where there is no registry, in this order.
QStringList systemInfoToolNames();
// The tool to start: from the registry where there is one, else the first of `candidates` on PATH.
QString findSystemInfoTool(const QStringList &candidates = systemInfoToolNames());

// Starts the tool as a separate process (argument list, no shell), or says
// "此时系统信息不可用".
void StartSysInfo(QWidget *parent);

} // namespace quorin::ui
