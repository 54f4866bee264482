#include "db/DatabaseUrl.h"

#include <gtest/gtest.h>

namespace quorin::db {
namespace {

// One row of the parameter table. user, host, port and database are read only for accepted
// PostgreSQL rows; the other rows fill them with blanks.
struct UrlCase {
    const char *text;
    bool accepted;
    Engine engine;
    const char *user;
    const char *host;
    int port;
    const char *database;
};

class DatabaseUrlTest : public ::testing::TestWithParam<UrlCase> {};

TEST_P(DatabaseUrlTest, ReadsWhatItNames)
{
    const UrlCase &c = GetParam();
    QString error;
    const std::optional<DatabaseLocation> location = parseDatabaseLocation(QString::fromUtf8(c.text), error);
    ASSERT_EQ(location.has_value(), c.accepted) << error.toStdString();
    if (!c.accepted) {
        EXPECT_FALSE(error.isEmpty());
        return;
    }
    EXPECT_EQ(location->engine, c.engine);
    if (c.engine == Engine::SQLite) {
        // A file path is kept exactly as given, even one with "postgresql" in its name.
        EXPECT_EQ(location->filePath, QString::fromUtf8(c.text));
        return;
    }
    EXPECT_EQ(location->user, QString::fromUtf8(c.user));
    EXPECT_EQ(location->host, QString::fromUtf8(c.host));
    EXPECT_EQ(location->port, c.port);
    EXPECT_EQ(location->databaseName, QString::fromUtf8(c.database));
    // What is shown reads back as the same server.
    QString again;
    // Round trip: the shown text must parse again and name the same host, port, user and database.
    const std::optional<DatabaseLocation> reread = parseDatabaseLocation(location->displayText(), again);
    ASSERT_TRUE(reread) << again.toStdString();
    EXPECT_EQ(reread->host, location->host);
    EXPECT_EQ(reread->port, location->port);
    EXPECT_EQ(reread->user, location->user);
    EXPECT_EQ(reread->databaseName, location->databaseName);
}

// Accepted rows show port 5432 when none is given, an empty host for an empty authority, a host
// taken from a host= parameter, and non-ASCII user and database names. Refused rows cover a
// password, no database, port 99999, an extra unknown parameter and empty text.
INSTANTIATE_TEST_SUITE_P(
    Cases, DatabaseUrlTest,
    ::testing::Values(UrlCase{"data/data.mdb", true, Engine::SQLite, "", "", 0, ""},
                      UrlCase{"/home/a/postgresql.mdb", true, Engine::SQLite, "", "", 0, ""},
                      UrlCase{"postgresql://maint@db.plant.local:5432/quorin", true, Engine::PostgreSQL, "maint",
                              "db.plant.local", 5432, "quorin"},
                      UrlCase{"postgres://maint@10.0.0.7/quorin", true, Engine::PostgreSQL, "maint", "10.0.0.7", 5432, "quorin"},
                      UrlCase{"postgresql://db:6543/quorin", true, Engine::PostgreSQL, "", "db", 6543, "quorin"},
                      UrlCase{"postgresql:///quorin", true, Engine::PostgreSQL, "", "", 5432, "quorin"},
                      UrlCase{"postgresql://maint@/quorin?host=/run/postgresql", true, Engine::PostgreSQL, "maint",
                              "/run/postgresql", 5432, "quorin"},
                      UrlCase{"postgresql://维修@db/设备库", true, Engine::PostgreSQL, "维修", "db", 5432, "设备库"},
                      // Refused: a password anywhere, no database, a bad port, an unknown parameter.
                      UrlCase{"postgresql://maint:secret@db/quorin", false, Engine::PostgreSQL, "", "", 0, ""},
                      UrlCase{"postgresql://maint:@db/quorin", false, Engine::PostgreSQL, "", "", 0, ""},
                      UrlCase{"postgresql://maint@db/quorin?password=secret", false, Engine::PostgreSQL, "", "", 0, ""},
                      UrlCase{"postgresql://maint@db", false, Engine::PostgreSQL, "", "", 0, ""},
                      UrlCase{"postgresql://maint@db:99999/quorin", false, Engine::PostgreSQL, "", "", 0, ""},
                      UrlCase{"postgresql://maint@db/quorin?sslmode=disable&x=1", false, Engine::PostgreSQL, "", "", 0, ""},
                      UrlCase{"", false, Engine::SQLite, "", "", 0, ""}));

// The refusal points to .pgpass and leaves the password out.
TEST(DatabaseUrlRefusal, APasswordIsNeverRepeatedInTheMessage)
{
    QString error;
    EXPECT_FALSE(parseDatabaseLocation(QStringLiteral("postgresql://maint:Geheim42@db/quorin"), error));
    EXPECT_FALSE(error.contains(QStringLiteral("Geheim42")));
    EXPECT_TRUE(error.contains(QStringLiteral(".pgpass")));
}

TEST(DatabaseUrlRefusal, NoFormOfAddressWithAPasswordIsEverRepeated)
{
    // Each holds the password Geheim42; the malformed ones used to be quoted whole in the complaint.
    const char *forms[] = {
        "postgresql://maint:Geheim42@db/quorin",
        "postgresql://maint:Geheim42@db:54x2/quorin",       // a bad port
        "postgresql://maint:Geheim42@db:99999/quorin",      // a port out of range
        "postgresql://maint:Geheim42@d b/quorin",           // a blank
        "postgresql://maint:Geheim42@[::1/quorin",          // a missing ]
        "postgresql://maint:Gehe/im42@Geheim42/quorin",     // a slash in the password
        "postgresql://maint:Geheim42@",                     // no host, no database
        "postgres://maint@db/quorin?password=Geheim42",
        "postgresql://maint@db/quorin?sslmode=require&PASSWORD=Geheim42",
        " postgresql://maint:Geheim42@db/quorin ",
    };
    // The password complaint must appear even when the address is also malformed, padded with
    // blanks, or names PASSWORD in upper case. locationDisplayText must not show the password
    // either.
    for (const char *form : forms) {
        SCOPED_TRACE(form);
        const QString text = QString::fromUtf8(form);
        QString error;
        EXPECT_FALSE(parseDatabaseLocation(text, error));
        EXPECT_FALSE(error.contains(QStringLiteral("Geheim42"))) << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("不能写密码"))) << error.toStdString();
        EXPECT_FALSE(locationDisplayText(text).contains(QStringLiteral("Geheim42")));
    }
    // Malformed addresses without a password are refused without being quoted either.
    QString error;
    // A bad port without a password is still refused without the database name appearing, so the
    // address is not quoted at all.
    EXPECT_FALSE(parseDatabaseLocation(QStringLiteral("postgresql://maint@db:54x2/Lager"), error));
    EXPECT_FALSE(error.contains(QStringLiteral("Lager"))) << error.toStdString();
}

} // namespace
} // namespace quorin::db
