/*
 * Keeps the server's settings and stations in an SQLite database inside the data folder, and
 * creates the tables for tasks and logs. Open has to succeed before anything else is used: it
 * makes the folder, takes a lock on it, opens the database and applies the schema. A saved or
 * removed value travels from Write through RunDurably to Statement::Run, and the resulting code
 * goes to lastError and NoteWrite. SQLite codes are refined by the system error behind them and
 * then worded by Cause for the log and for gRPC answers. The connection has no mutex of its own,
 * so callers must not use it from two threads at once.
 */
#include "ServerDatabase.h"

#include "DaemonLog.h"
#include "RequestRules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace Daemon {

namespace {

// Runs at every Open, so each statement must be repeatable. IF NOT EXISTS leaves an existing table
// as it is: a column added here does not reach databases that already have the table. As an
// example of the counters, an entry preceded by one entry of the first kind and one of the second
// has c0=1, c1=1, c2=0, so among those two kinds exactly two entries come before it.
const char* const Schema = R"(
CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY, value BLOB NOT NULL);
CREATE TABLE IF NOT EXISTS stations(position INTEGER PRIMARY KEY AUTOINCREMENT, id BLOB NOT NULL UNIQUE,
                                    settings BLOB NOT NULL);
CREATE TABLE IF NOT EXISTS tasks(seq INTEGER PRIMARY KEY, id BLOB NOT NULL UNIQUE, task BLOB NOT NULL,
                                 work BLOB NOT NULL, project TEXT NOT NULL, claim TEXT NOT NULL);
-- One row per entry. c0, c1, c2: the entries of each kind before this one, so
-- that an entry's place among any combination of kinds is known without a scan.
CREATE TABLE IF NOT EXISTS log(task INTEGER NOT NULL, seq INTEGER NOT NULL, kind INTEGER NOT NULL,
                               kord INTEGER NOT NULL, c0 INTEGER NOT NULL, c1 INTEGER NOT NULL,
                               c2 INTEGER NOT NULL, time INTEGER NOT NULL, text TEXT NOT NULL,
                               PRIMARY KEY(task, seq)) WITHOUT ROWID;
-- A page of one kind is read from this index alone: it holds what a page
-- shows, so the rows of a page lie together instead of one table lookup each.
DROP INDEX IF EXISTS log_by_kind;
CREATE INDEX IF NOT EXISTS log_page_by_kind ON log(task, kind, kord, time, text);
)";

// A file system that turned read-only or full under the database comes back
// from SQLite as an I/O error; the system's error behind it tells the cause.
int WithSystemCause(sqlite3* db, int code, int systemError)
{
    // The low byte of an extended SQLite code is its primary code: SQLITE_IOERR_WRITE is 778, and
    // 778 & 0xff is 10, SQLITE_IOERR. Other codes already tell their cause and pass unchanged.
    if ((code & 0xff) != SQLITE_IOERR && (code & 0xff) != SQLITE_CANTOPEN)
        return code;
    // A file system that aborted after an I/O error (errors=remount-ro)
    // fails writes to open files with EIO while it is read-only by then: a
    // new file beside the database tells.
    const char* file = sqlite3_db_filename(db, "main");
    // A database without a file has no name here, so there is no folder to probe.
    if (file && *file) {
        const QByteArray probe = QFile::encodeName(QFileInfo(QFile::decodeName(file)).absolutePath()) + "/.write-probe";
        // O_EXCL keeps the probe from opening a file that is already there, so the unlink below
        // removes only what this call created. An error other than EROFS decides nothing and
        // leaves the answer to systemError, which was captured before the probe could change
        // errno.
        const int fd = open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            close(fd);
            unlink(probe.constData());
        } else if (errno == EROFS) {
            return SQLITE_READONLY;
        }
    }
    switch (systemError) {
    case EROFS:
        return SQLITE_READONLY;
    case ENOSPC:
    case EDQUOT:
        return SQLITE_FULL;
    case EACCES:
    case EPERM:
        return SQLITE_PERM;
    default:
        return code;
    }
}

// Why the data folder cannot be written, from the error of the call that
// failed; when that tells nothing, from the nearest folder above it that
// exists: the file system is read-only, the account may not write there, or
// something on the way is not a folder.
QString FolderCause(const QString& folder, int error)
{
    // These three errors already name the cause. For others the search climbs until something
    // exists: for /srv/a/b with only /srv present it tries /srv/a/b, /srv/a and then /srv. The
    // size test ends the climb at "/".
    if (error != EROFS && error != EACCES && error != EPERM) {
        QString existing = folder;
        struct stat info {};
        while (lstat(QFile::encodeName(existing).constData(), &info) != 0 && existing.size() > 1)
            existing = QFileInfo(existing).absolutePath();
        const QByteArray name = QFile::encodeName(existing);
        struct statvfs volume {};
        if (!S_ISDIR(info.st_mode))
            return QStringLiteral("%1 is not a folder").arg(existing);
        // A read-only volume is looked for first, because the access check would fail there too.
        // AT_EACCESS tests the effective user, the one that file creation is judged by, and a new
        // entry in a folder needs both write and search permission.
        if (statvfs(name.constData(), &volume) == 0 && (volume.f_flag & ST_RDONLY))
            error = EROFS;
        else if (faccessat(AT_FDCWD, name.constData(), W_OK | X_OK, AT_EACCESS) != 0)
            error = errno;
    }
    QString cause;
    switch (error) {
    case EROFS:
        cause = QStringLiteral("the file system is read-only");
        break;
    case EACCES:
    case EPERM:
        cause = QStringLiteral("permission denied");
        break;
    case ENOENT:
        cause = QStringLiteral("the folder is missing");
        break;
    // Reached when the failed call left no error and the folder found above looks writable.
    case 0:
        cause = QStringLiteral("it cannot be created");
        break;
    default:
        cause = QString::fromLocal8Bit(std::strerror(error));
        break;
    }
    // Under a systemd unit with ProtectSystem=strict, a folder outside the
    // paths the unit allows is read-only to the service whatever its owner.
    if ((error == EROFS || error == EACCES || error == EPERM) && qEnvironmentVariableIsSet("INVOCATION_ID"))
        cause += QStringLiteral("; under the systemd unit the service writes only where ReadWritePaths= allows it, "
                                "so add the folder there with a drop-in (systemctl edit)");
    return cause;
}

} // namespace

// A constructor cannot return a failure, so a statement that could not be prepared stays null.
// Bind, Step, Run and Reset accept that, and Run then returns false; Int and Blob do not test for
// it and may be called only after Step returned true.
ServerDatabase::Statement::Statement(sqlite3* handle, const char* sql) : db(handle)
{
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
        DaemonLog::Error(QStringLiteral("SQLite: cannot prepare a statement: %1").arg(sqlite3_errmsg(db)));
        statement = nullptr;
    }
}

ServerDatabase::Statement::~Statement()
{
    sqlite3_finalize(statement);
}

ServerDatabase::Statement& ServerDatabase::Statement::Bind(int index, qint64 value)
{
    if (statement)
        sqlite3_bind_int64(statement, index, value);
    return *this;
}

ServerDatabase::Statement& ServerDatabase::Statement::Bind(int index, const std::string& blob)
{
    // Parameters count from 1, columns from 0. SQLITE_TRANSIENT makes SQLite copy the bytes, so
    // the string may be gone before the statement runs. An empty string is stored as a blob of
    // length zero, not as NULL, and so satisfies NOT NULL columns.
    if (statement)
        sqlite3_bind_blob64(statement, index, blob.data(), blob.size(), SQLITE_TRANSIENT);
    return *this;
}

ServerDatabase::Statement& ServerDatabase::Statement::BindText(int index, const std::string& utf8)
{
    // SQLite never treats a text and a blob as equal, so a key saved with BindText must also be
    // searched with BindText.
    if (statement)
        sqlite3_bind_text64(statement, index, utf8.data(), utf8.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    return *this;
}

// True means a row is ready to be read. False means the end, an error or an unprepared statement;
// for an error, failed and errorCode are set as well.
bool ServerDatabase::Statement::Step()
{
    if (!statement)
        return false;
    const int result = sqlite3_step(statement);
    if (result == SQLITE_ROW)
        return true;
    if (result != SQLITE_DONE) {
        failed = true;
        errorCode = WithSystemCause(db, result, sqlite3_system_errno(db));
        // A full disk fails every write in a row: each cause is logged once.
        static QString lastMessage;
        const QString message = QStringLiteral("SQLite: %1").arg(QString::fromUtf8(sqlite3_errmsg(db)));
        if (message != lastMessage)
            DaemonLog::Error(message);
        // Only the latest message is remembered, for all statements together: the sequence A, A,
        // B, A is logged as A, B, A.
        lastMessage = message;
    }
    return false;
}

bool ServerDatabase::Statement::Run()
{
    failed = false;
    // An unprepared statement never reaches SQLite, so it gets a general error code here.
    errorCode = statement ? SQLITE_OK : SQLITE_ERROR;
    while (Step()) {
    }
    // The result is taken before Reset, after which the statement can be bound and run again.
    const bool ok = statement && !failed;
    Reset();
    return ok;
}

void ServerDatabase::Statement::Reset()
{
    if (!statement)
        return;
    // Resetting ends the execution and releases the locks it held. Clearing the bindings means the
    // next use must bind every parameter again, since one left out is NULL rather than the earlier
    // value.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
}

qint64 ServerDatabase::Statement::Int(int column) const
{
    return sqlite3_column_int64(statement, column);
}

std::string ServerDatabase::Statement::Blob(int column) const
{
    const void* data = sqlite3_column_blob(statement, column);
    // The size is asked for after the data, since fetching the blob may convert the value and
    // change its length. SQLite returns a null pointer for NULL and for a blob of length zero;
    // both become an empty string.
    const int size = sqlite3_column_bytes(statement, column);
    return data ? std::string(static_cast<const char*>(data), static_cast<size_t>(size)) : std::string();
}

ServerDatabase::~ServerDatabase()
{
    // The database is closed before the lock: closing lockFd gives up the flock and lets another
    // server into the folder.
    if (db)
        sqlite3_close_v2(db);
    if (lockFd >= 0)
        close(lockFd);
}

// A failed step leaves the handles opened so far in lockFd and db, and the destructor releases
// them.
bool ServerDatabase::Open(const QString& dataFolder, QString& error)
{
    folder = QDir(dataFolder).absolutePath();
    if (!QDir().mkpath(folder)) {
        error = QStringLiteral("Cannot create the data folder %1: %2").arg(folder, FolderCause(folder, errno));
        return false;
    }
    const QByteArray lockName = QFile::encodeName(folder + QStringLiteral("/server.lock"));
    // The file's existence means nothing, only the flock on it does. The kernel drops that when
    // the process ends, so a killed server leaves no stale lock behind. O_CLOEXEC keeps programs
    // started by the server from inheriting the descriptor and holding the lock on.
    lockFd = open(lockName.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd < 0) {
        error = QStringLiteral("Cannot write in the data folder %1: %2").arg(folder, FolderCause(folder, errno));
        return false;
    }
    // LOCK_NB makes a second server fail at once with EWOULDBLOCK instead of waiting for the first
    // to end.
    if (flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
        error = errno == EWOULDBLOCK
                    ? QStringLiteral("Another processing server uses the data folder %1").arg(folder)
                    : QStringLiteral("Cannot lock the data folder %1: %2").arg(folder, FolderCause(folder, errno));
        return false;
    }
    const QByteArray path = QFile::encodeName(folder + QStringLiteral("/docuvane-server.sqlite"));
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        // SQLite normally hands out a handle even when opening fails, and the message is read from
        // it; a null handle means it could not be allocated.
        error = QStringLiteral("Cannot open the database %1: %2")
                    .arg(QFile::decodeName(path), QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory"));
        return false;
    }
    // A statement that meets a lock retries for up to 5000 ms before it fails with SQLITE_BUSY.
    sqlite3_busy_timeout(db, 5000);
    // WAL: a commit survives a killed process. Those a client's answer waits
    // for are synced to the disk first (RunDurably), and with them every
    // commit before; progress and log rows in between are not, as their
    // sync would cost a disk flush each.
    if (!Exec("PRAGMA journal_mode=WAL") || !Exec("PRAGMA synchronous=NORMAL") || !Exec(Schema)) {
        error = QStringLiteral("Cannot prepare the database %1: %2")
                    .arg(QFile::decodeName(path), QString::fromUtf8(sqlite3_errmsg(db)));
        return false;
    }
    return true;
}

bool ServerDatabase::Exec(const char* sql)
{
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    DaemonLog::Error(QStringLiteral("SQLite: %1").arg(QString::fromUtf8(message ? message : "error")));
    sqlite3_free(message);
    return false;
}

// Growth beyond the limit fails with SQLITE_FULL, the same code a full disk gives, so it takes the
// same path through Cause and WriteFailure.
bool ServerDatabase::LimitPages(int maxPages)
{
    const std::string pragma = "PRAGMA max_page_count=" + std::to_string(maxPages);
    return Exec(pragma.c_str());
}

QString ServerDatabase::Cause(int code)
{
    switch (code & 0xff) {
    case SQLITE_FULL:
        return QStringLiteral("the disk is full");
    case SQLITE_READONLY:
        return QStringLiteral("the file system or the database is read-only");
    case SQLITE_IOERR:
        return QStringLiteral("an input/output error occurred");
    case SQLITE_PERM:
    case SQLITE_AUTH:
    case SQLITE_CANTOPEN:
        return QStringLiteral("the database file cannot be opened for writing");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("the database is locked");
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return QStringLiteral("the database file is damaged");
    case SQLITE_NOMEM:
        return QStringLiteral("the server is out of memory");
    default:
        return QString::fromUtf8(sqlite3_errstr(code));
    }
}

// Logs changes of state, not single writes: two writes failing for the same cause followed by two
// good ones give one error and one info line. writeProblem is empty while writes succeed.
void ServerDatabase::NoteWrite(bool ok, int code)
{
    if (ok) {
        if (!writeProblem.isEmpty())
            DaemonLog::Info(QStringLiteral("Changes can be stored again (data folder %1)").arg(folder));
        writeProblem.clear();
        return;
    }
    // The cause first: a console shows it in a narrow column.
    const QString problem = QStringLiteral("Changes cannot be stored: %1 (data folder %2)").arg(Cause(code), folder);
    // The text contains the cause, so a different cause is logged again even if no write succeeded
    // in between.
    if (problem != writeProblem)
        DaemonLog::Error(problem);
    writeProblem = problem;
}

// Sorts the code into a gRPC status. For example, an I/O error with EROFS behind it was turned
// into SQLITE_READONLY by WithSystemCause, and the client gets FAILED_PRECONDITION with the
// read-only wording. I/O errors without a clearer cause and a damaged file stay INTERNAL.
grpc::Status ServerDatabase::WriteFailure(const QString& what, int code) const
{
    grpc::StatusCode status = grpc::StatusCode::INTERNAL;
    switch (code & 0xff) {
    case SQLITE_FULL:
    case SQLITE_NOMEM:
        status = grpc::StatusCode::RESOURCE_EXHAUSTED;
        break;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
    case SQLITE_CANTOPEN:
        status = grpc::StatusCode::FAILED_PRECONDITION;
        break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        status = grpc::StatusCode::ABORTED;
        break;
    default:
        break;
    }
    return RequestRules::Fail(
        status, QStringLiteral("%1 could not be stored: %2 (data folder %3)").arg(what, Cause(code), folder));
}

// Must not be called inside an open transaction, where SQLite refuses to change the synchronous
// setting.
bool ServerDatabase::RunDurably(Statement& statement)
{
    // FULL syncs the log at the commit, NORMAL does not; the setting is the
    // connection's and may change between transactions.
    if (!Exec("PRAGMA synchronous=FULL"))
        return false;
    // The result is kept while NORMAL is restored, which happens after a failed run as well;
    // otherwise every later commit would pay for a sync.
    const bool ok = statement.Run();
    Exec("PRAGMA synchronous=NORMAL");
    return ok;
}

bool ServerDatabase::Write(Statement& statement)
{
    const bool ok = RunDurably(statement);
    lastError = ok ? SQLITE_OK : statement.Error();
    NoteWrite(ok, lastError);
    return ok;
}

// Without a row, value keeps what the caller had put in it, so a default can be set beforehand.
bool ServerDatabase::LoadValue(const std::string& key, std::string& value)
{
    Statement select(db, "SELECT value FROM settings WHERE key = ?1");
    select.BindText(1, key);
    if (!select.Step())
        return false;
    value = select.Blob(0);
    return true;
}

bool ServerDatabase::SaveValue(const std::string& key, const std::string& value)
{
    // An existing key makes the insert conflict, and "excluded" is the row that could not be
    // inserted, so one statement covers both new and changed values.
    Statement upsert(db, "INSERT INTO settings(key, value) VALUES(?1, ?2) "
                         "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
    upsert.BindText(1, key).Bind(2, value);
    return Write(upsert);
}

std::vector<ServerDatabase::StationRow> ServerDatabase::LoadStations()
{
    std::vector<StationRow> rows;
    // Positions are given out in rising order, so stations come back in the order they were first
    // saved.
    Statement select(db, "SELECT id, settings FROM stations ORDER BY position");
    while (select.Step())
        rows.push_back({select.Blob(0), select.Blob(1)});
    return rows;
}

bool ServerDatabase::SaveStation(const std::string& id, const std::string& settings)
{
    // The update keeps the row and its position. With stations at 1, 2 and 3, saving the second
    // again leaves it at 2; replacing the row instead would move it to 4, the end of the list.
    Statement upsert(db, "INSERT INTO stations(id, settings) VALUES(?1, ?2) "
                         "ON CONFLICT(id) DO UPDATE SET settings = excluded.settings");
    upsert.Bind(1, id).Bind(2, settings);
    return Write(upsert);
}

bool ServerDatabase::RemoveStation(const std::string& id)
{
    // An unknown id matches no row, which SQLite does not count as an error, so the call still
    // returns true when the write goes through.
    Statement remove(db, "DELETE FROM stations WHERE id = ?1");
    remove.Bind(1, id);
    return Write(remove);
}

} // namespace Daemon
