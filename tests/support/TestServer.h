#pragma once

#include "db/DatabaseUrl.h"

#include <QString>

#include <string>

namespace quorin::test {

// The throwaway server started by CTest's TestServer.Start (tests/support/test-server.sh): its URL,
// or empty with the reason in why. A test that needs it fails (never skips) without it.
QString testServerUrl(QString &why);

// A fresh, empty database on the test server for one test, dropped (with its connections) at the
// end. url() is empty when the server could not be reached; error() says why.
class ServerDatabase {
public:
    ServerDatabase();
    ~ServerDatabase();
    ServerDatabase(const ServerDatabase &) = delete;
    ServerDatabase &operator=(const ServerDatabase &) = delete;

    const QString &url() const { return m_url; }
    const QString &error() const { return m_error; }

private:
    QString m_serverUrl;
    QString m_name;
    QString m_url;
    QString m_error;
};

// For parameterised tests: "SQLite" / "PostgreSQL".
std::string engineName(db::Engine engine);

} // namespace quorin::test
