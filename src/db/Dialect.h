#pragma once

#include "db/DatabaseUrl.h"

#include <QSqlDatabase>
#include <QString>

namespace quorin::db {

// One statement in both engines' dialects, side by side where it is defined; the connection that
// runs it picks its own.
struct DialectStatement {
    const char *sqlite;
    const char *postgresql;

    // A statement both engines speak alike.
    static constexpr DialectStatement inBoth(const char *text) { return {text, text}; }

    QString text(Engine engine) const
    {
        return QString::fromUtf8(engine == Engine::PostgreSQL ? postgresql : sqlite);
    }
    QString text(const QSqlDatabase &database) const { return text(engineOf(database)); }
};

} // namespace quorin::db
