#pragma once

// The program-wide "database busy" flag. An operation that holds a
// transaction open while the event loop runs (the copy between databases,
// the import of rows, the reorganisation, printing) holds one of these for
// its whole run; whatever the event loop delivers meanwhile (a request to
// the sync server) asks Aktiv() and answers without writing.
//
//     DatenbankBeschaeftigt beschaeftigt;
//     ... the long operation ...
//
// Scopes nest: the flag stays set until the outermost one ends, on every
// way out (an error, a forced quit's unwind).
class DatenbankBeschaeftigt {
public:
    DatenbankBeschaeftigt();
    ~DatenbankBeschaeftigt();
    DatenbankBeschaeftigt(const DatenbankBeschaeftigt&) = delete;
    DatenbankBeschaeftigt& operator=(const DatenbankBeschaeftigt&) = delete;

    static bool Aktiv();
};
