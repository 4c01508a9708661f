#pragma once
// The claim layout that the processing server and its stations share: the
// claim that moves a hot-folder entry into the project's work area, where the
// work on it reads its files, and where its originals go once its task has
// finished. A claim is a rename inside the hot folder's file system, so an
// entry is either still in the hot folder or in exactly one claim folder.

#include "ProjectConfig.h"

#include <QString>
#include <QStringList>

#include <utility>

namespace Daemon {

class ClaimLayout {
public:
    // An open file descriptor, closed with it.
    class Fd {
    public:
        explicit Fd(int descriptor = -1) : fd(descriptor) {}
        ~Fd();
        Fd(Fd&& other) noexcept : fd(std::exchange(other.fd, -1)) {}
        Fd& operator=(Fd&& other) noexcept;
        Fd(const Fd&) = delete;
        Fd& operator=(const Fd&) = delete;
        int Get() const { return fd; }
        bool Valid() const { return fd >= 0; }

    private:
        int fd;
    };

    // What lies in a hot folder (its work area, claim folders, claimed
    // entries) is opened without following links, through the folders'
    // descriptors, and so are processed/ and failed/: a link found there is
    // refused with an error that says so and left alone.

    // Creates the project's work area as needed; false with why it cannot be
    // used (a file, a link or anything else in its place, no rights).
    static bool PrepareWorkArea(const ProjectConfig& project, QString& error);
    // Moves hotFolder/name to workFolder/<new claim>/name; false with an error.
    static bool Claim(const ProjectConfig& project, const QString& name, QString& claim, QString& error);
    // Puts a claim's entry back into the hot folder (a claim without a task).
    static bool Unclaim(const ProjectConfig& project, const QString& claim, QString& error);
    // Moves a finished claim's entry to processed/ or failed/ and removes the claim.
    static bool Dispose(const ProjectConfig& project, const QString& claim, bool succeeded, QString& error);
    // Every claim folder in the project's work area; links named like claims
    // (or a work area that is a link) go to links.
    static QStringList Claims(const ProjectConfig& project, QStringList* links = nullptr);
    static QString ClaimFolder(const ProjectConfig& project, const QString& claim);
    static bool IsClaimName(const QString& claim);
    // The claimed entry (a file or a folder) and its files in name order;
    // nothing when the claim or the entry is a link.
    static QString ClaimedEntry(const ProjectConfig& project, const QString& claim);
    static QStringList ClaimedFiles(const ProjectConfig& project, const QString& claim);
    // A claim held open for the work on it: its entry and files are reached
    // through the claim folder's descriptor (/proc/self/fd/N/...).
    class ClaimAccess {
    public:
        bool Open(const ProjectConfig& project, const QString& claim, QString& error);
        QString Entry() const;
        QStringList Files() const;

    private:
        Fd folder;
        QString entryName;
    };
    // The user name of the file's owner.
    static QString Owner(const QString& path);
    // folder/name, or with " (2)", " (3)"... before the suffix when that
    // exists; a link there counts as existing even when it points nowhere.
    static QString FreeName(const QString& folder, const QString& name);
    // The names in an open folder as the file system has them, "." and ".."
    // left out, in no order.
    static QList<QByteArray> RawNames(int folder);

private:
    static bool OpenWorkArea(const ProjectConfig& project, bool create, Fd& hot, Fd& work, QString& error);
    static bool OpenClaim(const ProjectConfig& project, const QString& claim, Fd& hot, Fd& work, Fd& folder,
                          QString& entry, QString& error);
};

} // namespace Daemon
