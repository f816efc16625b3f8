#pragma once

// The file layer of the program's SQLite connections: the system's, with
// SQLite's temporary files noting their I/O errors. The system's layer
// answers EIO on a read of any file as a damaged database ("database disk
// image is malformed", without the number), also on the read back of the
// runs a sort too large for its memory spilled into temporary files: a
// statement that fails so after an error of its own temporary files was
// failed by those files, which say nothing of the database file.
//
// The errors are counted for each thread: a statement's temporary files are
// read and written on the thread that steps it (the program leaves SQLite's
// sort without helper threads), so what another thread's temporary files
// meet meanwhile is never the statement's. Only the connection's own code
// includes this header: it brings SQLite's in.

#include <sqlite3.h>

#include <QtGlobal>

namespace fw::noting {

// SQLite's own temporary files, by the flags it opens them with: the runs
// of a sort too large for its memory (opened as temporary journals),
// temporary tables and indexes, statement journals.
constexpr int TemporaryFiles =
    SQLITE_OPEN_TEMP_DB | SQLITE_OPEN_TRANSIENT_DB | SQLITE_OPEN_TEMP_JOURNAL | SQLITE_OPEN_SUBJOURNAL;

// The name of the layer over the file layer SQLite takes now (the system's;
// a test may put its own in front of it), to open a connection with; null
// when there is none. Made and registered once for each such layer, also
// when several threads connect at once, and kept, as SQLite keeps its own.
const char* Layer();

// The I/O errors the temporary files of this thread have met so far; what
// counts is the difference over a step.
quint64 TemporaryErrors();
// The system's number of the last of them on this thread.
int LastTemporarySystemError();

} // namespace fw::noting
