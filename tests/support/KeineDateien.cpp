#include "support/KeineDateien.h"

#include <QFile>

#include <gtest/gtest.h>

#include <chrono>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

KeineDateien::KeineDateien(const QDir& ordner, const QString& endung)
{
    const QString zero = ordner.filePath(QStringLiteral("zero") + endung);
    EXPECT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    pipe_ = ordner.filePath(QStringLiteral("pipe") + endung);
    EXPECT_EQ(::mkfifo(QFile::encodeName(pipe_).constData(), 0600), 0);
    const QString ordnerPfad = ordner.filePath(QStringLiteral("ordner") + endung);
    EXPECT_TRUE(QDir().mkpath(ordnerPfad));
    faelle_ = {{"a link to /dev/zero", zero}, {"a named pipe", pipe_}, {"a folder", ordnerPfad}};
    wache_ = std::thread([this] { Wache(); });
}

KeineDateien::~KeineDateien()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        fertig_ = true;
    }
    ende_.notify_all();
    wache_.join();
}

void KeineDateien::Wache()
{
    std::unique_lock<std::mutex> lock(mutex_);
    while (!fertig_) {
        if (ende_.wait_for(lock, std::chrono::seconds(5)) == std::cv_status::no_timeout)
            continue;
        // A reader waits on the pipe: a writer that comes and goes at once
        // gives it the end of an empty file. (Without a reader the open
        // fails and nothing happens.)
        const int fd = ::open(QFile::encodeName(pipe_).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            ADD_FAILURE() << "the named pipe was opened for reading";
            ::close(fd);
        }
    }
}

} // namespace testsupport
