#pragma once

#include <QString>

namespace dorvik::db {

// A lock every running copy on this machine sees, whoever runs it and whatever its
// environment: a file in one fixed folder all users can write, locked with flock(). The
// kernel lets go of the lock when its holder ends, crashed or not, so a copy of another user
// takes it over without removing anything.
class MachineLock {
public:
    // `name` is a file name; the file lives in the machine's shared temporary folder.
    explicit MachineLock(const QString& name);
    ~MachineLock();
    MachineLock(const MachineLock&) = delete;
    MachineLock& operator=(const MachineLock&) = delete;

    const QString& path() const { return path_; }
    // True when this object holds the lock now; false when another live holder has it.
    // Raises DbError when the file cannot be opened as a regular file of its own.
    bool tryLock();

private:
    QString path_;
    int fd_ = -1;
};

} // namespace dorvik::db
