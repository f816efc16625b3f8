#pragma once

// What the tests of the text-file and XML import dialogs share: a program
// with a new database on either engine, the creator "Anna", a small category
// tree (A > B), the main list the dialogs are set up from, and files in a
// throwaway folder chosen through the scripted open dialog.

#include "db/Voreinstellungen.h"
#include "exchange/Import.h"
#include "foundation/GlobaleDaten.h"
#include "main_list/Projekte.h"
#include "platform/controls/ListBox.h"
#include "platform/database/Database.h"
#include "support/ProgramScope.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace testsupport {

inline bool Editierbar(const fw::ListBox& l, int row, int column)
{
    return l.model()->flags(l.model()->index(row, column)) & Qt::ItemIsEditable;
}

// The texts of a row's cells in the list's columns.
inline QStringList Zeile(const fw::ListBox& l, int row)
{
    QStringList z;
    for (int c = 0; c < l.ColumnCount(); ++c)
        z << l.Cell(row, c);
    return z;
}

class DateiImportTest : public ProgrammTest {
protected:
    void SetUp() override
    {
        ProgrammTest::SetUp();
        Programm().VorEin().SetDatumFormat(0);
        Db().SQLExecute(QStringLiteral("insert into Ersteller (ID, Name) values (?, ?)"),
                        {QStringLiteral("E1"), QStringLiteral("Anna")});
        Db().SQLExecute(QStringLiteral("insert into Kategorien (ID, Nummer, MotherNummer, Ebene, Wert) "
                                       "values (?, ?, ?, ?, ?)"),
                        {QStringLiteral("K1"), QStringLiteral("K1"), QStringLiteral("Top"), 1, QStringLiteral("A")});
        Db().SQLExecute(QStringLiteral("insert into Kategorien (ID, Nummer, MotherNummer, Ebene, Wert) "
                                       "values (?, ?, ?, ?, ?)"),
                        {QStringLiteral("K2"), QStringLiteral("K2"), QStringLiteral("K1"), 2, QStringLiteral("B")});
    }
    void TearDown() override
    {
        if (Projekte* offen = Projekte::IfOpen()) {
            GlobaleDaten::AutoBeenden = false;
            offen->close();
            GlobaleDaten::AutoBeenden = true;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ProgrammTest::TearDown();
    }

    fw::Connection& Db() { return Programm().Db(); }
    ScriptedSeam& Seam() { return Programm().Seam(); }
    fw::ListBox& Hauptliste() { return *Projekte::Instance().Hauptliste(); }

    // A file of these bytes in the throwaway folder.
    QString Datei(const char* name, const QByteArray& inhalt)
    {
        const QString pfad = ordner_.filePath(QString::fromLatin1(name));
        QFile f(pfad);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(inhalt);
        return pfad;
    }
    QString Pfad(const char* name) const { return ordner_.filePath(QString::fromLatin1(name)); }

    // A stored window value of the dialog with that key; "<none>" when none.
    QString Wert(const QString& key, qint64 nummer)
    {
        QString wert;
        return Programm().VorEin().GetFensterWert(key, nummer, wert) ? wert : QStringLiteral("<none>");
    }
    int Eintraege() { return Db().SQLSelect(QStringLiteral("select ID from Projekte")).RecordCount(); }

private:
    QTemporaryDir ordner_;
};

// A new dialog of that kind set up from the main list.
template <class Dialog> std::unique_ptr<Dialog> NeuerDialog()
{
    auto dialog = std::make_unique<Dialog>();
    dialog->SetzeProjekte(*Projekte::Instance().Hauptliste());
    return dialog;
}

// Runs the dialog modally, the step acting on it as the user.
template <class Dialog> void ZeigeModal(ScriptedSeam& seam, Dialog& dialog, const std::function<void(Dialog&)>& schritt)
{
    seam.modalScripts << [schritt](QDialog& d) { schritt(dynamic_cast<Dialog&>(d)); };
    dialog.Zeige();
}

} // namespace testsupport
