#pragma once

#include <QSqlDatabase>
#include <QString>

namespace quorin::db {

// Scope of a multi-statement change: BEGIN IMMEDIATE on a file (takes the write lock up front, so a
// second process waits at the start instead of failing half-way), BEGIN on a server; COMMIT when
// told, ROLLBACK when the scope is left any other way.
class Transaction {
public:
    explicit Transaction(QSqlDatabase database);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    // False when the transaction could not start; message then holds "查询错误: …".
    bool begin(QString &message);
    bool commit(QString &message);
    void rollback();
    bool active() const { return m_active; }

private:
    QSqlDatabase m_database;
    bool m_active = false;
};

} // namespace quorin::db
