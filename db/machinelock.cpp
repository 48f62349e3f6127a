#include "db/machinelock.h"

#include "db/dberror.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dorvik::db {
namespace {

// Not TMPDIR: two users, or one user with two environments, must meet in the same file.
const QString sharedFolder = QStringLiteral("/tmp/");

// Opened for reading only (flock needs no more), never through a link, never a FIFO that
// would block. An existing file is opened without O_CREAT: a sticky folder refuses O_CREAT on
// another user's file.
int openLockFile(const QByteArray& path) {
    for (int attempt = 0; attempt < 10; ++attempt) {
        int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0 || errno != ENOENT) return fd;
        fd = ::open(path.constData(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
        if (fd >= 0) {
            // Readable by every user whatever the umask, so their copies can lock it too.
            ::fchmod(fd, 0644);
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    return -1;
}

} // namespace

MachineLock::MachineLock(const QString& name) : path_(sharedFolder + name) {}

MachineLock::~MachineLock() {
    if (fd_ >= 0) ::close(fd_);
}

bool MachineLock::tryLock() {
    if (fd_ >= 0) return true;
    const int fd = openLockFile(QFile::encodeName(path_));
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const QString reason = fd < 0 ? QString::fromLocal8Bit(std::strerror(errno))
                                      : QStringLiteral("není obyčejný soubor");
        if (fd >= 0) ::close(fd);
        throw DbError(QStringLiteral("Zámek čísla stanice %1 nelze otevřít: %2.").arg(path_, reason), 0, QString());
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

} // namespace dorvik::db
