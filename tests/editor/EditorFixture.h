#pragma once

// The entry editor's data on both engines:
//
//   creators  Anna (E-A), Bert (E-B), Carl (E-C)
//   tree      Hardware K1 ── Drucker K11 ── Laser K111, Tinte K112
//                         └─ Monitor K12 ── LCD K121
//             Software K2 ── Editor K21 ── Menue K211
//                         ├─ Netz K22
//                         └─ Zeit K23
//             Sonstiges K3 ── Rest K31
//   entries   P1 Error,    Bert, K1/K11/K112, created 10.01.2024, implemented 01.02.2024
//             P2 Function, Carl, K2/K21/K211, all four status dates set
//             P3 Error,    Anna, K1/K12/K129 (K129 was deleted)
//             P4 Function, no creator, K2/K22
//             P5 Error,    Bert, K1, NULL status dates
//
// The main list is a list of IDs in the order P1..P5 that the editor reads
// through its hooks; "now" is 15.06.2024 10:30, the date format dd.mm.yyyy.

#include "editor/ProjektBearbeiten.h"
#include "support/ProgramScope.h"
#include "ui_common/Aktualisierung.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace editortest {

class EditorTest : public testsupport::ProgrammTest {
protected:
    static const QDateTime Jetzt;
    static const QDateTime KeinDatum;

    void SetUp() override;
    void TearDown() override;

    fw::Connection& Db() { return Programm().Db(); }
    testsupport::ScriptedSeam& Seam() { return Programm().Seam(); }

    void Ersteller(const QString& id, const QString& name);
    void Kategorie(const QString& nummer, const QString& mutter, int ebene, const QString& wert);
    // An entry of type art with the creator, categories and dates given; an
    // invalid date is stored as NULL.
    struct Eintrag {
        QString id;
        int art = 1;
        QString ersteller;
        QStringList kategorien; // level 1 onwards
        QDateTime erstellt, implementiert, dokumentiert, getestet, freigegeben;
        QString titel, text, styled;
    };
    void Speichere(const Eintrag& e);

    // The editor as the main list's commands open it.
    ProjektBearbeiten& Einfuegen(const std::array<int, 7>& filter = {0, 0, 0, 0, 0, 0, 0});
    ProjektBearbeiten& Aendern(const QString& id);
    // Closes the open editor and lets it go.
    void Schliesse();

    // The popup's rows, the selected one starred, separators as "-".
    static QString Zeilen(const fw::PopupMenu* popup);
    // The five category levels as "Hardware/Drucker/Tinte/-/-" (a level
    // without a selected row: "-", a selected separator: "|").
    static QString Kategorien(const ProjektBearbeiten& e);

    // Expected date-times as the engine keeps them: a server database's date
    // columns hold the day alone, so every time of day reads 00:00 there.
    QString Zeiten(QString erwartet) const
    {
        if (IstServer())
            erwartet.replace(QRegularExpression(QStringLiteral(" \\d\\d:\\d\\d")), QStringLiteral(" 00:00"));
        return erwartet;
    }

    // Attaches a file to the editor's documents list as "Insert File" does;
    // it is stored only when the list is written.
    void HaengeDateiAn(ProjektBearbeiten& e, const QString& pfad);
    // The stored documents as "MotherID:Titel", sorted.
    QStringList GespeicherteDokumente();

    QString FensterWert(int nummer);
    QString Einstellung(const QString& feld, int nummer = 1);
    // Columns of the stored entry, joined by "|".
    QString Gespeichert(const QString& id, const QStringList& spalten);

    QStringList liste_{QStringLiteral("P1"), QStringLiteral("P2"), QStringLiteral("P3"), QStringLiteral("P4"),
                       QStringLiteral("P5")};
    int aktualisiert_ = 0;
    // The broadcast of saved entries as the application answers it, with the
    // editor the one open window; a test may subscribe its own instead.
    Aktualisierung::Abo aktualisierung_;
};

} // namespace editortest
