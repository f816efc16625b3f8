#pragma once

// The program's work that writes several rows, on a server database beside
// another installation: the rows it starts from, the windows it leaves open,
// and what reaches the unhandled-error handler meanwhile.

#include "editor/ErstellerListe.h"
#include "editor/ProjektBearbeiten.h"
#include "foundation/GlobaleDaten.h"
#include "main_list/Projekte.h"
#include "platform/application/Application.h"
#include "platform/database/Database.h"
#include "support/ProgramScope.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QStringList>

namespace zweiteinstallation {

class ZweiteInstallation : public testsupport::ProgrammTest {
protected:
    void SetUp() override
    {
        ProgrammTest::SetUp();
        if (!IstServer())
            GTEST_SKIP() << "another installation at the same moment needs a server";
        fw::Application::SetUnhandledErrorHandler(
            [this](const std::exception*, const QString& meldung) { fehler_ << meldung; });
    }
    void TearDown() override
    {
        if (ProjektBearbeiten* e = ProjektBearbeiten::IfOpen())
            e->close();
        if (Projekte* offen = Projekte::IfOpen()) {
            GlobaleDaten::AutoBeenden = false;
            offen->close();
            GlobaleDaten::AutoBeenden = true;
        }
        if (ErstellerListe* w = ErstellerListe::IfOpen())
            w->reject();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        fw::Application::SetUnhandledErrorHandler({});
        ProgrammTest::TearDown();
    }

    fw::Connection& Db() { return Programm().Db(); }

    // The rows every case starts from, the tables emptied first: two entries
    // (p1 above p2 in the main list, p1 with the documents d1 and d2), three
    // creators (the list shows Anna c2, Bert c3, Carl c1), and the category
    // Alpha (N1) with Eins (N11) below it.
    void Grunddaten()
    {
        for (const char* tabelle : {"Projekte", "Dokumente", "Kategorien", "Ersteller", "Geloescht"})
            Db().SQLExecute(QStringLiteral("delete from ") + QLatin1String(tabelle));
        Db().SQLExecute(
            QStringLiteral("insert into Projekte (ID, Titel, Erstellt) values ('p1', 'Eins', ?), ('p2', 'Zwei', ?)"),
            {QDateTime(QDate(2020, 1, 1), QTime(12, 0)), QDateTime(QDate(2020, 1, 2), QTime(12, 0))});
        Db().SQLExecute(QStringLiteral("insert into Dokumente (ID, MotherID, Art, Titel) values ('d1', 'p1', 1, 'D'), "
                                       "('d2', 'p1', 1, 'E')"));
        Db().SQLExecute(
            QStringLiteral("insert into Ersteller (ID, Name) values ('c1', 'Carl'), ('c2', 'Anna'), ('c3', 'Bert')"));
        Db().SQLExecute(QStringLiteral("insert into Kategorien (ID, Nummer, MotherNummer, Ebene, Wert) values ('k1', "
                                       "'N1', 'Top', 1, 'Alpha'), ('k2', 'N11', 'N1', 2, 'Eins')"));
    }

    // The main list with the rows chosen, as the user marks them.
    static Projekte& ListeMit(const QStringList& ids)
    {
        Projekte& liste = Projekte::Instance();
        fw::ListBox* zeilen = liste.Hauptliste();
        for (int i = 0; i < zeilen->ListCount(); ++i)
            zeilen->SetSelected(i, ids.contains(liste.GetID(i)));
        return liste;
    }

    QStringList fehler_;
};

} // namespace zweiteinstallation
