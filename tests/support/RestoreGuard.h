#pragma once

#include <utility>

namespace quorin::test {

// Puts a process-wide hook back when the scope is left, also when a fatal assertion leaves it
// early: no later test runs with another test's stand-in.
template <typename Restore>
class RestoreGuard {
public:
    explicit RestoreGuard(Restore restore) : m_restore(std::move(restore)) {}
    ~RestoreGuard() { m_restore(); }
    RestoreGuard(const RestoreGuard &) = delete;
    RestoreGuard &operator=(const RestoreGuard &) = delete;

private:
    Restore m_restore;
};

} // namespace quorin::test
