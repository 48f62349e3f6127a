#include "common/tracefile.h"

#include "text/cp1250.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace dorvik::common {
namespace {

[[noreturn]] void cannotWrite(const QString& fileName, const QString& why) {
    throw std::runtime_error(QStringLiteral("Cannot write file \"%1\": %2").arg(fileName, why).toStdString());
}

// The trace file as a regular file that is its own: a symbolic link in its place (or a second
// name of another file) is removed and a new file made, so a trace never writes into
// whatever someone pointed the name at.
int openOwnFile(const QString& fileName) {
    const QByteArray name = QFile::encodeName(fileName);
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != ELOOP) cannotWrite(fileName, QString::fromLocal8Bit(std::strerror(errno)));
        struct stat st {};
        if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1) return fd;
        if (fd >= 0) ::close(fd);
        if (::unlink(name.constData()) != 0 && errno != ENOENT)
            cannotWrite(fileName, QString::fromLocal8Bit(std::strerror(errno)));
    }
    cannotWrite(fileName, QStringLiteral("it is not a file of its own"));
}

} // namespace

void writeTrace(const QString& fileName, const QString& statement) {
    const QByteArray bytes = text::toCp1250(statement);
    QFile file;
    // Written over in place and then cut to length: on ext4 a file truncated to nothing is
    // flushed to disk when it closes, which made each write-off call wait for the disk.
    if (!file.open(openOwnFile(fileName), QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)
        || file.write(bytes) != bytes.size() || !file.resize(bytes.size()) || !file.flush())
        cannotWrite(fileName, file.errorString());
}

void writeTrace(const QString& fileName, const QStringList& batch) {
    writeTrace(fileName, batch.join(QStringLiteral("\r\n")));
}

} // namespace dorvik::common
