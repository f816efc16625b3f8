// The XML import dialog on both engines: its window and stored state, the
// XML file read into the preview by the element names, the files it refuses
// (also what is no file or past the preview's limits), and the menu item.

#include "import_dialogs/ImportDialogXML.h"

#include "app/App.h"
#include "exchange/ImportLeser.h"
#include "import_dialogs/DateiImportFixture.h"
#include "support/KeineDateien.h"
#include "ui_common/Fortschritt.h"
#include "ui_common/MenueNamen.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>

#include <vector>

namespace {

using testsupport::Editierbar;

class XMLImport : public testsupport::DateiImportTest {
protected:
    // The dialog is owned by dialog_, so it stays alive for the whole test and L() and Waehle can
    // reach it.
    ImportDialogXML& Oeffne()
    {
        dialog_ = testsupport::NeuerDialog<ImportDialogXML>();
        return *dialog_;
    }
    // Queues the path as the answer to the next file choice, then clicks the file button so the
    // dialog reads that path; an empty path leaves the dialog with no file, as the Cancel test
    // shows.
    void Waehle(const QString& pfad)
    {
        Seam().fileAnswers.enqueue(pfad);
        dialog_->Datei()->click();
    }
    // A document of the export's form around these records.
    static QByteArray Liste(const QByteArray& saetze)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><Mac-Zolvo><Liste>" + saetze + "</Liste></Mac-Zolvo>";
    }
    fw::ListBox& L() { return *dialog_->Hauptliste(); }

    std::unique_ptr<ImportDialogXML> dialog_;
};

TEST_P(XMLImport, OpensWithItsTextsAndTheExportsElementNamesAsHeadings)
{
    // A custom name turns into an element name: "Produkt (Haupt)" becomes the heading
    // "ProduktHaupt", while level 2, left without a name, keeps "Categorie2".
    Programm().VorEin().SetKategorienName(1, QStringLiteral("Produkt (Haupt)"));
    ImportDialogXML& d = Oeffne();
    EXPECT_EQ(d.objectName(), QStringLiteral("XMLImport"));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Import from XML-File"));
    EXPECT_EQ(d.OrdnerText()->text(), QStringLiteral("File:"));
    EXPECT_EQ(d.Datei()->text(), QStringLiteral("..."));
    EXPECT_EQ(d.SpaltenBox(), nullptr);
    EXPECT_EQ(d.Aktualisieren()->text(), QStringLiteral("Update"));
    EXPECT_TRUE(d.Aktualisieren()->toolTip().startsWith(QStringLiteral("Sie können die Importdatei")));
    EXPECT_EQ(d.Loeschen()->toolTip(), QStringLiteral("Mit diesem Button löschen Sie eine Zeile aus dem Import. "));
    EXPECT_FALSE(d.OK()->isEnabled());
    EXPECT_FALSE(d.Aktualisieren()->isEnabled());
    EXPECT_FALSE(d.Loeschen()->isEnabled());
    EXPECT_TRUE(d.Hinweis()->isHidden());
    ASSERT_EQ(L().ColumnCount(), 14);
    EXPECT_EQ(L().Heading(0), QStringLiteral("ProduktHaupt"));
    EXPECT_EQ(L().Heading(1), QStringLiteral("Categorie2"));
    EXPECT_EQ(L().Heading(12), QStringLiteral("Title"));
}

// One case: the XML, the expected filled cells of each row in preview order, and whether OK is
// enabled afterwards.
struct XMLFall {
    const char* name;
    QByteArray xml;
    std::vector<QStringList> zeilen; // "column=text" of each filled cell
    bool ok;
};

TEST_P(XMLImport, RecordsAndFieldsByTheTreeAndTheElementNames)
{
    // Level 2 carries another name here: its default element name still
    // reaches its column.
    Programm().VorEin().SetKategorienName(2, QStringLiteral("Modul"));
    const QByteArray gueltig = "<Type>Error</Type><Creator>Anna</Creator>";
    // Records are read only from lists below the root, so a root that is itself the list gives no
    // rows. Each child of a list, a comment included, becomes a row. A reference is resolved once:
    // "&amp;#60;" ends as the text "&#60;".
    const std::vector<XMLFall> faelle = {
        {"the export's form",
         Liste("<Zeile>" + gueltig + "<Title>a &#38; b</Title></Zeile>"),
         {{"5=Error", "6=Anna", "12=a & b"}},
         true},
        {"a root that is the list gives nothing", "<Liste><Zeile>" + gueltig + "</Zeile></Liste>", {}, false},
        {"a comment is an empty row that fails",
         Liste("<!-- x --><Zeile>" + gueltig + "</Zeile>"),
         {{}, {"5=Error", "6=Anna"}},
         false},
        {"names ignore case",
         Liste("<Zeile><type>Error</type><CREATOR>Anna</CREATOR><title>t</title></Zeile>"),
         {{"5=Error", "6=Anna", "12=t"}},
         true},
        {"a level's default name",
         Liste("<Zeile>" + gueltig + "<Categorie1>A</Categorie1><Categorie2>B</Categorie2></Zeile>"),
         {{"0=A", "1=B", "5=Error", "6=Anna"}},
         true},
        {"an empty element leaves its cell alone",
         Liste("<Zeile>" + gueltig + "<Title/></Zeile>"),
         {{"5=Error", "6=Anna"}},
         true},
        {"references resolve, nothing more",
         Liste("<Zeile>" + gueltig + "<Title>&#150;&amp;#60;</Title></Zeile>"),
         {{"5=Error", "6=Anna", QStringLiteral("12=\u0096&#60;")}},
         true},
        {"two lists",
         "<r><Liste><Zeile>" + gueltig + "<Title>1</Title></Zeile></Liste><Liste><Zeile>" + gueltig +
             "<Title>2</Title></Zeile></Liste></r>",
         {{"5=Error", "6=Anna", "12=1"}, {"5=Error", "6=Anna", "12=2"}},
         true},
    };
    // All cases are read into one dialog in turn, so each choice must replace the previous preview
    // and not add to it.
    ImportDialogXML& d = Oeffne();
    for (const XMLFall& f : faelle) {
        SCOPED_TRACE(f.name);
        Waehle(Datei("daten.xml", f.xml));
        EXPECT_TRUE(Seam().messages.isEmpty());
        ASSERT_EQ(L().ListCount(), int(f.zeilen.size()));
        for (int r = 0; r < L().ListCount(); ++r) {
            QStringList belegt;
            for (int c = 0; c < 14; ++c) {
                // Only editable cells may hold text; every other cell must stay empty.
                if (Editierbar(L(), r, c))
                    belegt << QStringLiteral("%1=%2").arg(c).arg(L().Cell(r, c));
                else
                    EXPECT_EQ(L().Cell(r, c), QString()) << c;
            }
            EXPECT_EQ(belegt, f.zeilen[std::size_t(r)]) << r;
            // Each row's origin is "record n", counted from 1.
            EXPECT_EQ(Import::Herkunft(L(), r), QStringLiteral("record %1").arg(r + 1));
        }
        EXPECT_EQ(d.OK()->isEnabled(), f.ok);
        EXPECT_EQ(Fortschritt::IfOpen(), nullptr);
    }
}

TEST_P(XMLImport, AFileItCannotReadSaysSoLeavesThePreviewEmptyAndStaysChosen)
{
    const std::vector<std::pair<const char*, QByteArray>> faelle = {
        {"not well-formed", Liste("<Zeile><Title>x</Title></Zeile><Zeile>")},
        {"entity expansion",
         "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY a \"aaaaaaaaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;\">]>"
         "<r><Liste><Zeile><Title>&b;</Title></Zeile></Liste></r>"},
    };
    ImportDialogXML& d = Oeffne();
    for (const auto& [name, xml] : faelle) {
        SCOPED_TRACE(name);
        Seam().messages.clear();
        // A good file is read first, so the test sees a broken file empty the preview and not
        // merely leave it unfilled.
        Waehle(Datei("gut.xml", Liste("<Zeile><Type>Error</Type><Creator>Anna</Creator></Zeile>")));
        ASSERT_EQ(L().ListCount(), 1);
        const QString pfad = Datei("kaputt.xml", xml);
        Waehle(pfad);
        EXPECT_EQ(Seam().messages, QStringList{QStringLiteral("It is not possible to read the XML-File.")});
        EXPECT_EQ(L().ListCount(), 0);
        EXPECT_FALSE(d.OK()->isEnabled());
        // The broken file stays chosen and Update stays enabled, so once the file is mended on
        // disk a click rereads it.
        EXPECT_EQ(d.Datei()->text(), QDir::toNativeSeparators(pfad));
        EXPECT_TRUE(d.Aktualisieren()->isEnabled());
    }
    // Mended on disk, Update reads it.
    Datei("kaputt.xml", Liste("<Zeile><Type>Error</Type><Creator>Anna</Creator></Zeile>"));
    d.Aktualisieren()->click();
    EXPECT_EQ(L().ListCount(), 1);
    EXPECT_TRUE(d.OK()->isEnabled());
}

TEST_P(XMLImport, WhatIsNoFileOrPastTheLimitsIsRefusedWithItsMessage)
{
    const QString zuGross = QStringLiteral("The file \"%1\" is too large for the preview.\r\rThe preview takes a file "
                                           "of up to 64 MB with up to 1,000,000 lines or records. Please split the "
                                           "file and import its parts one after the other.");
    const QString keineDatei = QStringLiteral("\"%1\" is no file but a folder, a device or a pipe.\r\rPlease choose "
                                              "a file.");
    // KeineDateien supplies paths ending in ".xml" that are not files; each must be refused with
    // the folder, device or pipe message.
    testsupport::KeineDateien keine(QDir(Pfad(".")), QStringLiteral(".xml"));
    std::vector<std::pair<QString, QString>> faelle; // the file and its message
    for (const testsupport::KeineDatei& k : keine.Faelle())
        faelle.emplace_back(k.pfad, keineDatei.arg(QDir::toNativeSeparators(k.pfad)));
    const QString gross = Pfad("gross.xml");
    {
        QFile f(gross);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file is one byte past ImportLeser::GroessteDatei, so the size limit alone refuses
        // it.
        ASSERT_TRUE(f.resize(ImportLeser::GroessteDatei + 1)); // sparse: nothing is written
    }
    faelle.emplace_back(gross, zuGross.arg(QDir::toNativeSeparators(gross)));
    QByteArray saetze;
    // The loop runs from 0 to MeisteZeilen inclusive, writing MeisteZeilen + 1 records, one more
    // than the limit.
    for (qint64 i = 0; i <= ImportLeser::MeisteZeilen; ++i)
        saetze += "<a/>";
    const QString viele = Datei("viele.xml", Liste(saetze));
    faelle.emplace_back(viele, zuGross.arg(QDir::toNativeSeparators(viele)));

    ImportDialogXML& d = Oeffne();
    for (const auto& [pfad, meldung] : faelle) {
        SCOPED_TRACE(pfad.toStdString());
        Seam().messages.clear();
        // Each refused choice must follow a good one, empty its preview, disable OK and store
        // nothing.
        Waehle(Datei("gut.xml", Liste("<Zeile><Type>Error</Type><Creator>Anna</Creator></Zeile>")));
        ASSERT_EQ(L().ListCount(), 1);
        Waehle(pfad);
        EXPECT_EQ(Seam().messages, QStringList{meldung});
        EXPECT_EQ(L().ListCount(), 0);
        EXPECT_FALSE(d.OK()->isEnabled());
        EXPECT_EQ(Eintraege(), 0);
    }
}

TEST_P(XMLImport, CancelStoresTheWidthsAndThePlace)
{
    Oeffne();
    Waehle(Datei("a.xml", Liste("<Zeile><Title>x</Title></Zeile>")));
    // An empty answer clears the chosen file: the button shows "..." again, Update is disabled and
    // the preview is emptied.
    Waehle(QString());
    EXPECT_EQ(dialog_->Datei()->text(), QStringLiteral("..."));
    EXPECT_FALSE(dialog_->Aktualisieren()->isEnabled());
    EXPECT_EQ(L().ListCount(), 0);
    testsupport::ZeigeModal<ImportDialogXML>(Seam(), *dialog_, [](ImportDialogXML& d) { d.Abbrechen()->click(); });
    EXPECT_EQ(Wert(QStringLiteral("XMLImportProjekte"), 1).split(u',').size(), 14);
    EXPECT_EQ(Wert(QStringLiteral("XMLImportProjekte"), 11), QStringLiteral("<none>"));
    qint64 left = 0, top = 0, width = 0, height = 0;
    EXPECT_TRUE(Programm().VorEin().GetFensterInfo(QStringLiteral("XMLImport"), left, top, width, height));
    EXPECT_EQ(QSize(int(width), int(height)), QSize(804, 220));
}

TEST_P(XMLImport, TheXMLItemImportsTheRows)
{
    app::HooksZuruecksetzen();
    const QString pfad = Datei("neu.xml", Liste("<Zeile><Type>Error</Type><Creator>Anna</Creator><Title>Eins</Title>"
                                                "</Zeile><Zeile><Type>Function</Type><Creator>Anna</Creator></Zeile>"));
    // The modal script runs when the menu command opens the dialog: it chooses the file and clicks
    // OK, which must already be enabled.
    Seam().modalScripts << [&](QDialog& dialog) {
        auto& d = dynamic_cast<ImportDialogXML&>(dialog);
        Seam().fileAnswers.enqueue(pfad);
        d.Datei()->click();
        ASSERT_TRUE(d.OK()->isEnabled());
        d.OK()->click();
    };
    Projekte::Instance().MenuCommands().Run(MenueNamen::ImportierenXML);
    // The dialog must open modally exactly once and store both rows; the hooks are reset at the
    // end so later tests start clean.
    EXPECT_EQ(Seam().shown.count(QStringLiteral("modal: XMLImport")), 1);
    EXPECT_EQ(Eintraege(), 2);
    Projekte::Hooks() = {};
}

ZOLVO_BEIDE_DATENBANKEN(XMLImport);

} // namespace
