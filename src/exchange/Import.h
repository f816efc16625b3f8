#pragma once

#include "db/Festschreibung.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// The import engine: the checks of preview rows and their import as new
// entries, on rows however they are held, without a window. The import
// dialogs (import_dialogs/ImportDialog) hand it their preview list and show
// what it finds. A row has the main list's 14 columns by position:
//
//   0..4 category values of levels 1..5   5 type name   6 creator name
//   7..11 created, implemented, documented, tested, released   12 title   13 text
//
//   const Import::Pruefung pruefung = Import::Teste(zeilen);
//   ... mark pruefung.marken, enable OK when pruefung.Gueltig() ...
//   if (std::optional<Import::Fehlschlag> f = Import::Importiere(zeilen, bewege))
//       ... tell the user f->Text(where row f->zeile came from) ...
namespace Import {

inline constexpr int Spalten = 14;

// The rows the checks and the import read.
class Zeilen {
public:
    virtual ~Zeilen() = default;
    virtual int Anzahl() const = 0;
    // The text of a cell, column 0 to Spalten - 1.
    virtual QString Zelle(int zeile, int spalte) const = 0;
    // The same, for the checks that read every cell of a long preview: rows
    // that keep their texts hand out their own, uncopied, valid while the
    // rows stay as they are; others put the text into ablage.
    virtual const QString& Lies(int zeile, int spalte, QString& ablage) const
    {
        ablage = Zelle(zeile, spalte);
        return ablage;
    }
};

// The invalid cells of one row: bit c for column c.
struct Marke {
    int zeile = 0;
    std::uint32_t spalten = 0;
};

// What the checks found: the rows with an invalid cell, in row order.
struct Pruefung {
    std::vector<Marke> marken;

    bool Gueltig() const { return marken.empty(); }
    // The row a preview shows first: the first invalid one, else the first.
    int ErsteUngueltige() const { return marken.empty() ? 0 : marken.front().zeile; }
};

// Whether a preview is meant for the entries table: only then do its rows
// pass the checks and get stored.
bool FuerProjekte(const QString& tabelle);

// Checks every row: the category path down the tree, the type name, the
// creator, the five dates and the lengths of title and text. Every check of
// a row runs, so that each invalid cell is marked; the category walk stops
// at its first invalid level. Each distinct lookup asks the database once.
Pruefung Teste(const Zeilen& zeilen);

// Why an import failed, and what became of its rows.
struct Fehlschlag {
    // The rows after the failure: none stored, or, when the connection to
    // the server broke while the commit was under way, perhaps all of them
    // (Festschreibung): Gespeichert means the import is done.
    using Stand = Festschreibung::Stand;

    // The row that could not be stored; -1 when every row was written and
    // the commit failed, the disk was full or the connection broke: no row
    // is to blame.
    int zeile = -1;
    QString meldung; // the cause: the database's words, or the connection's
    Stand stand = Stand::Rueckgaengig;
    qsizetype zeilen = 0; // the number of rows of the import

    // The message for the user; herkunft names where the row came from
    // ("line 12").
    QString Text(const QString& herkunft) const;
};

// Stores every row as a new entry, in row order, in one transaction: all of
// them, or none and the reason. nachZeile runs after each row (the progress
// window's step, which lets the event loop run); the database counts as busy
// meanwhile. The rows are taken as checked: nothing is checked again. When
// the connection broke during the commit, the rows may be stored all the
// same: Fehlschlag::stand tells.
std::optional<Fehlschlag> Importiere(const Zeilen& zeilen, const std::function<void()>& nachZeile = {});

// The source text of numbered rows from a text with "^1" for the number
// ("line ^1"), taken apart once for the many rows of a preview.
class HerkunftMuster {
public:
    explicit HerkunftMuster(const QString& muster);
    QString Text(qint64 nummer) const;

private:
    QString vor_;
    QString nach_;
    bool nummer_ = false; // a text without "^1" stands as it is
};

// The progress texts of an import and of a preview's rebuild.
QString ResImportiere();
QString ResVorschau();

} // namespace Import
