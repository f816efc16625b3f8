#pragma once

// The file an export's baseline writes, made with plain system calls as the
// program makes every file it writes: the content in blocks to a temporary
// file beside the target, the file synced to disk, renamed over the target,
// and the folder synced so that the new name is on the disk too. A baseline
// that wrote the target in place and left the syncing to the system would
// skip the waits for the disk that the program's side pays.

#include "Umgebung.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QString>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace zieldatei {

// The temporary file the target is written into.
inline QString Entwurf(const QString& pfad)
{
    return pfad + QStringLiteral(".entwurf");
}

// The open temporary file, synced and closed, takes the target's place; then
// the folder is synced.
inline void Einsetzen(int fd, const QString& pfad)
{
    const QByteArray entwurf = QFile::encodeName(Entwurf(pfad));
    if (fd < 0 || ::fsync(fd) != 0 || ::close(fd) != 0 ||
        std::rename(entwurf.constData(), QFile::encodeName(pfad).constData()) != 0)
        benchumgebung::Fail(QStringLiteral("cannot put in place ") + pfad);
    const int ordner = ::open(QFile::encodeName(QFileInfo(pfad).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (ordner < 0 || ::fsync(ordner) != 0 || ::close(ordner) != 0)
        benchumgebung::Fail(QStringLiteral("cannot sync the folder of ") + pfad);
}

// A device on a descriptor: what is written goes out in blocks of the size
// the program's writer gathers, every write checked.
class Block final : public QIODevice {
public:
    explicit Block(int fd) : fd_(fd) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
    bool Leere()
    {
        const bool ok = Aus(puffer_.constData(), puffer_.size());
        puffer_.clear();
        return ok;
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 len) override
    {
        if (puffer_.isEmpty() && len >= Groesse)
            return Aus(data, len) ? len : -1;
        puffer_.append(data, len);
        if (puffer_.size() >= Groesse && !Leere())
            return -1;
        return len;
    }

private:
    bool Aus(const char* p, qint64 rest)
    {
        while (rest > 0) {
            const ssize_t n = ::write(fd_, p, size_t(rest));
            if (n <= 0)
                return false;
            p += n;
            rest -= n;
        }
        return true;
    }

    static constexpr qsizetype Groesse = 64 * 1024;
    int fd_;
    QByteArray puffer_;
};

// Writes the target: schreibe gets the open device.
template <typename Inhalt> void Schreibe(const QString& pfad, Inhalt&& schreibe)
{
    const int fd = ::open(QFile::encodeName(Entwurf(pfad)).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        benchumgebung::Fail(QStringLiteral("cannot write ") + pfad);
    Block datei(fd);
    schreibe(datei);
    if (!datei.Leere())
        benchumgebung::Fail(QStringLiteral("cannot write ") + pfad);
    Einsetzen(fd, pfad);
}

// Puts the file another process wrote (Entwurf) in place the same way.
inline void Ersetze(const QString& pfad)
{
    Einsetzen(::open(QFile::encodeName(Entwurf(pfad)).constData(), O_WRONLY | O_CLOEXEC), pfad);
}

} // namespace zieldatei
