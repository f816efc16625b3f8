#pragma once

// One case of a write through the whole program, for the tests that make
// every kind of write on a server: its windows and stand-ins, and the rows
// it works on.

#include "categories/KategorienContainer.h"
#include "editor/ErstellerListe.h"
#include "editor/ProjektBearbeiten.h"
#include "foundation/GlobaleDaten.h"
#include "main_list/Projekte.h"
#include "platform/windows/Desktop.h"
#include "prefs_window/VoreinMenue.h"
#include "support/OffeneHauptliste.h"
#include "support/ProgramScope.h"
#include "support/TestZeilen.h"
#include "support/VorschauImport.h"
#include "sync/SyncIntern.h"
#include "ui_common/Aktualisierung.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>

namespace schreibfall {

// What one case's write goes through in the program: its windows and
// stand-ins, closed and put back at its end, and a folder of its own. The
// program and its server database are the kind's: the rows a case writes are
// emptied before it.
class Fall {
public:
    explicit Fall(testsupport::ProgramScope& scope) : scope_(scope), editorDienste_(ProjektBearbeiten::Hooks())
    {
        scope_.Seam().messages.clear();
        for (const char* tabelle : {"Projekte", "Dokumente", "Geloescht"})
            Db().SQLExecute(QStringLiteral("delete from ") + QLatin1String(tabelle));
        GlobaleDaten::PrefOrdner = ordner_.path();
        fw::DesktopForTests::localIPv4Address = QStringLiteral("192.0.2.7");
        VoreinMenue::SetzeServerNeustart([](bool) {});
        ProjektBearbeiten::Hooks().ListAnzahl = [this] { return int(liste.size()); };
        ProjektBearbeiten::Hooks().ListID = [this](int zeile) { return liste.at(zeile); };
        ProjektBearbeiten::Hooks().ListZeile = [this](const QString& id, int) { return int(liste.indexOf(id)); };
        // The open windows are refreshed after stored work, as the
        // application does.
        eintraege_ = Aktualisierung::Abonniere(Aktualisierung::Anlass::Eintraege, [] {
            if (Projekte* hauptliste = Projekte::IfOpen())
                hauptliste->Aktualisiere();
            if (ProjektBearbeiten* editor = ProjektBearbeiten::IfOpen())
                editor->Aktualisiere();
        });
    }
    ~Fall()
    {
        if (ProjektBearbeiten* editor = ProjektBearbeiten::IfOpen())
            editor->close();
        if (ErstellerListe* ersteller = ErstellerListe::IfOpen())
            ersteller->reject();
        delete VoreinMenue::IfOpen();
        testsupport::OffeneHauptliste::Schliesse();
        import.reset();
        kategorienFenster.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        eintraege_ = {};
        // The program's own, which the tests after this one browse with.
        ProjektBearbeiten::Hooks() = editorDienste_;
        VoreinMenue::SetzeServerNeustart({});
        fw::DesktopForTests::localIPv4Address = std::nullopt;
        GlobaleDaten::PrefOrdner.clear();
    }
    Fall(const Fall&) = delete;
    Fall& operator=(const Fall&) = delete;

    fw::Connection& Db() { return scope_.Db(); }
    testsupport::ScriptedSeam& Seam() { return scope_.Seam(); }
    QString Pfad(const QString& name) const { return QDir(ordner_.path()).filePath(name); }

    qint64 Zahl(const QString& select, const fw::Params& werte = {})
    {
        return Db().SQLSelect(select, werte).Value(0).toLongLong();
    }
    // A command of the phone through the dispatcher, its rows joined; its
    // answer kept.
    void Befehl(const QString& name, const QStringList& zeilen)
    {
        antwort = Synchronisieren::intern::Synchronisiere((QLatin1Char('<') + name + QLatin1Char('>') +
                                                           zeilen.join(QStringLiteral("<Zeile>")) +
                                                           QStringLiteral("</") + name + QLatin1Char('>'))
                                                              .toUtf8());
    }
    // Selects the main list's rows of these entries, and only them.
    void Waehle(const QStringList& ids) { testsupport::OffeneHauptliste::Waehle(ids); }
    void Eintrag(const QString& id, const QString& titel)
    {
        testzeilen::Schreibe(Db(), testzeilen::Eintrag{.id = id,
                                                       .art = 1,
                                                       .ersteller = QString(),
                                                       .erstellt = QDateTime(QDate(2024, 1, 10), QTime(0, 0)),
                                                       .implementiert = testzeilen::KeinDatum(),
                                                       .dokumentiert = testzeilen::KeinDatum(),
                                                       .getestet = testzeilen::KeinDatum(),
                                                       .freigegeben = testzeilen::KeinDatum(),
                                                       .kategorie = testzeilen::Pfad({}),
                                                       .titel = titel,
                                                       .textfeld = QString(),
                                                       .textStyled = QString(),
                                                       .geaendert = testzeilen::KeinDatum(),
                                                       .eingearbeitet = testzeilen::KeinDatum()});
    }
    void Dokument(const QString& id, const QString& mutter, const QString& titel)
    {
        testzeilen::Schreibe(Db(), testzeilen::Dokument{.id = id,
                                                        .art = 1,
                                                        .motherID = mutter,
                                                        .titel = titel,
                                                        .url = QStringLiteral("https://example.com/") + id});
    }
    void Kategorie(const QString& nummer, const QString& mutter, int ebene, const QString& wert)
    {
        testzeilen::Schreibe(Db(), testzeilen::Kategorie{.id = QStringLiteral("k-") + nummer,
                                                         .nummer = nummer,
                                                         .motherNummer = mutter,
                                                         .ebene = ebene,
                                                         .wert = wert,
                                                         .geaendert = testzeilen::KeinDatum(),
                                                         .eingearbeitet = testzeilen::KeinDatum()});
    }

    // The main list's IDs as the editor reads them, and the entry the
    // editor writes.
    QStringList liste;
    QString eintrag;
    std::unique_ptr<testsupport::VorschauImport> import;
    std::unique_ptr<QWidget> kategorienFenster;
    KategorienContainer* kategorien = nullptr;
    // What the last write of the dispatcher answered, and the record IDs of
    // the last step with the error it met.
    QString antwort;
    QStringList ids;
    QString idFehler;

private:
    testsupport::ProgramScope& scope_;
    ProjektBearbeiten::Dienste editorDienste_;
    QTemporaryDir ordner_;
    Aktualisierung::Abo eintraege_;
};

} // namespace schreibfall
