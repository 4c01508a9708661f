#pragma once
// The processing server's persistent state: one SQLite file (WAL) in its data
// folder with its settings, its stations, its tasks and their logs. Every
// statement is prepared with bound parameters. Not locked itself: the server's
// mutex guards every call.

#include <grpcpp/support/status.h>

#include <QString>

#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

namespace Daemon {

class ServerDatabase {
public:
    // One prepared statement; reset when it goes out of scope of a step loop.
    class Statement {
    public:
        Statement(sqlite3* db, const char* sql);
        ~Statement();
        Statement(const Statement&) = delete;
        Statement& operator=(const Statement&) = delete;

        Statement& Bind(int index, qint64 value);
        Statement& Bind(int index, const std::string& blob); // as a blob
        Statement& BindText(int index, const std::string& utf8);
        // true while there is a row; false when done (or on an error, logged).
        bool Step();
        // Runs to the end and resets; false on an error.
        bool Run();
        void Reset();
        qint64 Int(int column) const;
        std::string Blob(int column) const;
        bool Valid() const { return statement != nullptr; }
        // The SQLite result code of the latest failure (SQLITE_OK while none).
        int Error() const { return errorCode; }

    private:
        sqlite3* db = nullptr;
        sqlite3_stmt* statement = nullptr;
        bool failed = false;
        int errorCode = SQLITE_OK;
    };

    ServerDatabase() = default;
    ~ServerDatabase();
    ServerDatabase(const ServerDatabase&) = delete;
    ServerDatabase& operator=(const ServerDatabase&) = delete;

    // Creates the folder and the file as needed and takes the folder's lock:
    // a second server on the same data folder is refused.
    bool Open(const QString& folder, QString& error);
    sqlite3* Handle() const { return db; }
    QString Folder() const { return folder; }
    bool Exec(const char* sql);
    // Runs the statement with its commit on the disk before it returns (with
    // every commit before it): for what a client's answer waits for.
    bool RunDurably(Statement& statement);
    // A test knob: the file may not grow beyond its current size or this many
    // pages, whichever is larger, as if its disk were full.
    bool LimitPages(int maxPages);

    // Every write reports here. While the latest one failed, WriteProblem()
    // says why; the next write that succeeds clears it.
    void NoteWrite(bool ok, int code);
    QString WriteProblem() const { return writeProblem; }
    // The status a client gets for a write that failed with code: what was
    // not stored and why.
    grpc::Status WriteFailure(const QString& what, int code) const;
    // Why SQLite could not write, in words ("the disk is full").
    static QString Cause(int code);

    // Key/value settings (serialized messages). The writes return false when
    // nothing was stored; Error() then has the result code.
    bool LoadValue(const std::string& key, std::string& value);
    bool SaveValue(const std::string& key, const std::string& value);

    // Stations in the order they were added: id and serialized settings.
    struct StationRow {
        std::string id;
        std::string settings;
    };
    std::vector<StationRow> LoadStations();
    bool SaveStation(const std::string& id, const std::string& settings);
    bool RemoveStation(const std::string& id);
    int Error() const { return lastError; }

private:
    bool Write(Statement& statement);

    sqlite3* db = nullptr;
    QString folder;
    int lockFd = -1;
    int lastError = SQLITE_OK;
    QString writeProblem;
};

} // namespace Daemon
