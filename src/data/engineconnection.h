#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace mercanta {

// A connection of the file back end's own library, for the few things its
// driver cannot do: a copy page by page and checks on several threads. The
// driver loads the same library, so the process holds one engine.
class EngineConnection
{
public:
    enum class Access { Read, Write };
    // Once, before the process's first connection (the driver's too): the
    // engine then keeps no count of the memory it holds, whose one lock
    // every allocation on every thread takes, so the threads of a check no
    // longer wait on each other. Too late, it changes nothing.
    static void prepareProcess();
    EngineConnection() = default;
    ~EngineConnection();
    EngineConnection(const EngineConnection &) = delete;
    EngineConnection &operator=(const EngineConnection &) = delete;

    // `uri` is the engine's file URI ("file:..."); a plain path works too.
    // `vfs` names a file system layer of the engine's other than its own.
    bool open(const QString &uri, Access access, const char *vfs = nullptr);
    bool isOpen() const { return m_db != nullptr; }
    void close();
    // Runs a statement; its rows' first columns are appended to `rows`.
    // `bound` is given to its one "?", when it has one.
    bool exec(const QString &statement, QStringList *rows = nullptr, const QString &bound = QString());
    // Whether the statement can be made (its tables and functions exist).
    bool prepares(const QString &statement);
    // The whole-number first column of every row, for long lists.
    bool numbers(const QString &statement, std::vector<qint64> *values);
    // What went wrong last, and whether it was another program's lock.
    QString error() const { return m_error; }
    bool busy() const { return m_busy; }
    sqlite3 *handle() const { return m_db; }
    // Takes the error of the connection, after a call that left it there.
    void takeError(int code);

private:
    bool run(const QString &statement, const QString &bound, const std::function<void(sqlite3_stmt *)> &eachRow);

    sqlite3 *m_db = nullptr;
    QString m_error;
    bool m_busy = false;
};

} // namespace mercanta
