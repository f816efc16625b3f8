#pragma once

// A full temporary folder, for SQLite alone: while an object lives, every
// write of SQLite to one of its temporary files (the files a large sort
// spills into, temporary tables, statement journals) fails as on a disk
// without room, or as on a failing disk (EIO); or the writes land and every
// read back fails with EIO, as on a failing disk whose writes went into the
// page cache. The database files themselves and every other file are read
// and written as usual. Connections opened while it lives meet it; an open
// connection is opened anew to meet it.
//
//     testsupport::VollerTempOrdner voll;
//     GlobaleDaten::Datenbank->Close();
//     GlobaleDaten::Datenbank->Connect();
//     ... a read that sorts more than SQLite keeps in memory fails ...

#include <QString>

#include <chrono>

namespace testsupport {

class VollerTempOrdner {
public:
    // How a write fails: as the system's file layer answers a write that met
    // ENOSPC (SQLite's "full"), or one the disk failed with EIO (an I/O
    // error, the number left in errno, where SQLite asks the file layer
    // for it). Or the write succeeds and the read back fails: the system's
    // read answers EIO to the system's file layer of SQLite, which answers
    // as it does.
    enum class Fehler { KeinPlatz, EA, EAZurueckLesen };

    explicit VollerTempOrdner(Fehler fehler = Fehler::KeinPlatz);
    ~VollerTempOrdner();
    VollerTempOrdner(const VollerTempOrdner&) = delete;
    VollerTempOrdner& operator=(const VollerTempOrdner&) = delete;

    // How many writes, or reads back, of a temporary file have failed.
    static int Abgewiesen();
};

// A full folder, for SQLite alone: while an object lives, every write of
// SQLite to a file it opens below the folder (a database made there, its
// journal) fails as on a disk without room, as SQLite answers a write that
// met ENOSPC, or as on a failing disk (EIO, as VollerTempOrdner's). Files
// opened before, and every other file, are written as usual. One object at
// a time.
class VollerOrdner {
public:
    explicit VollerOrdner(const QString& ordner, VollerTempOrdner::Fehler fehler = VollerTempOrdner::Fehler::KeinPlatz);
    ~VollerOrdner();
    VollerOrdner(const VollerOrdner&) = delete;
    VollerOrdner& operator=(const VollerOrdner&) = delete;

    // How many writes have failed.
    static int Abgewiesen();
};

// A failing disk under a database file, for SQLite alone: while an object
// lives, every read of the file at the path (under whatever name it is
// opened) from byte ab on fails with EIO in the system's read, on every
// thread, and SQLite's file layer of the system answers it as it does. The
// bytes before it read as usual: with ab at the second page a connection
// opens the file (its first page holds the header and a small schema) and
// fails on the first page of a table it reads. One object at a time.
class DateiLesefehler {
public:
    DateiLesefehler(const QString& pfad, qint64 ab);
    ~DateiLesefehler();
    DateiLesefehler(const DateiLesefehler&) = delete;
    DateiLesefehler& operator=(const DateiLesefehler&) = delete;

    // False when the file could not be found.
    bool Gesetzt() const { return gesetzt_; }
    // How many reads of the file have failed.
    static int Abgewiesen();

private:
    bool gesetzt_ = false;
};

// A slow disk under a database file, for SQLite alone: while an object
// lives, every read of the file at the path takes proLesen longer in the
// system's read (a file on a USB stick or a network share). One object at
// a time.
class LangsameDatei {
public:
    LangsameDatei(const QString& pfad, std::chrono::milliseconds proLesen);
    ~LangsameDatei();
    LangsameDatei(const LangsameDatei&) = delete;
    LangsameDatei& operator=(const LangsameDatei&) = delete;

    // False when the file could not be found.
    bool Gesetzt() const { return gesetzt_; }
    // How many reads of the file were slowed.
    static int Gelesen();

private:
    bool gesetzt_ = false;
};

} // namespace testsupport
