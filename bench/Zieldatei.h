#pragma once

// The file an export's baseline writes, made as the program makes its
// exports: a temporary file beside the target, synced to disk and then
// renamed over it (QSaveFile's commit). A baseline that wrote the target in
// place and left the syncing to the system would skip the wait for the disk
// that the program's side pays.

#include "Umgebung.h"

#include <QByteArray>
#include <QFile>
#include <QSaveFile>
#include <QString>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace zieldatei {

// Writes the target through QSaveFile: schreibe gets the open file.
template <typename Inhalt> void Schreibe(const QString& pfad, Inhalt&& schreibe)
{
    QSaveFile datei(pfad);
    if (!datei.open(QIODevice::WriteOnly))
        benchumgebung::Fail(QStringLiteral("cannot write ") + pfad);
    schreibe(datei);
    if (!datei.commit())
        benchumgebung::Fail(QStringLiteral("cannot write ") + pfad);
}

// The temporary file a process of its own writes the target into.
inline QString Entwurf(const QString& pfad)
{
    return pfad + QStringLiteral(".entwurf");
}

// Puts the file another process wrote (Entwurf) in place as QSaveFile's
// commit does: its data synced to disk, then renamed over the target.
inline void Ersetze(const QString& pfad)
{
    const QByteArray entwurf = QFile::encodeName(Entwurf(pfad));
    const int fd = ::open(entwurf.constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0 || ::fdatasync(fd) != 0 || ::close(fd) != 0 ||
        std::rename(entwurf.constData(), QFile::encodeName(pfad).constData()) != 0)
        benchumgebung::Fail(QStringLiteral("cannot put in place ") + pfad);
}

} // namespace zieldatei
