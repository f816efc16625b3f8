#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <limits>

namespace fw {

// Reading a file that was named from outside the program: a file dialog's
// choice, a document opened from the desktop. Only a plain file is read. A
// device such as /dev/zero would be read without end, a named pipe would keep
// the program waiting for a writer that may never come, and a folder or a
// socket has no content to read; each is refused, whatever link leads to it.
// The test is made on the file as it was opened, so a link changed in between
// cannot slip something else in.
enum class FileRefusal {
    None,       // read (or open)
    CannotOpen, // missing, no right to read it, ...
    NotPlain,   // a folder, a device, a pipe or a socket
    TooLarge,   // more bytes than the reader takes
    CannotRead, // it failed while being read
};

// Opens the file at path for reading into file, when it is a plain file; file
// is then open and None is returned. Otherwise file stays closed. The
// system's words for a failure go to reason (for the debug log).
FileRefusal OpenPlainFile(const QString& path, QFile& file, QString* reason = nullptr);

// Reads an open file from its position to its end, when that is at most cap
// bytes. At most cap + 1 bytes are ever read: a file past the cap, or one that
// keeps growing, costs no more memory or time than the cap.
FileRefusal ReadAtMost(QFile& file, qint64 cap, QByteArray& bytes, QString* reason = nullptr);

constexpr qint64 NoCap = std::numeric_limits<qint64>::max() - 1;

// The whole content of a plain file of at most cap bytes. A file that is
// larger already when it is opened is refused without reading a byte.
struct FileContent {
    FileRefusal refusal = FileRefusal::None;
    QByteArray bytes;
    QString reason; // the system's words when it could not be opened or read

    bool Ok() const { return refusal == FileRefusal::None; }
};
FileContent ReadPlainFile(const QString& path, qint64 cap);

} // namespace fw
