// Round trips on both engines: the main list exported to a text file and to
// XML and read back by the import dialogs gives the same cells.

#include "exchange/Export.h"
#include "import_dialogs/DateiImportFixture.h"
#include "import_dialogs/ImportDialogDatei.h"
#include "import_dialogs/ImportDialogXML.h"
#include "platform/controls/PopupMenu.h"
#include "ui_common/Aktualisierung.h"

#include <QPushButton>

namespace {

using testsupport::DateiImportTest;
using testsupport::Editierbar;
using testsupport::Zeile;

class Rundreise : public DateiImportTest {
protected:
    void SetUp() override
    {
        DateiImportTest::SetUp();
        // A level name that is no element name as it stands.
        Programm().VorEin().SetKategorienName(2, QStringLiteral("Modul (alt)"));
        // The import's refresh reaches the main list, as the application's
        // registry does.
        eintraege_ =
            Aktualisierung::Abonniere(Aktualisierung::Anlass::Eintraege, [] { Projekte::Instance().Aktualisiere(); });
        // The entries come in through the text-file import itself.
        const QString pfad = Datei(
            "start.txt", "A\tB\t\t\t\tError\tAnna\t05.03.2024\t06.03.2024\t\t\t\tTitle & <x> \xC3\xA4\tText; with, "
                         "separators\n"
                         "\t\t\t\t\tFunction\tAnna\t\t\t\t\t07.03.2024\tZwei\t\n");
        auto dialog = testsupport::NeuerDialog<ImportDialogDatei>();
        dialog->ImportTrenn()->SetListIndex(2);
        testsupport::ZeigeModal<ImportDialogDatei>(Seam(), *dialog, [&](ImportDialogDatei& d) {
            Seam().fileAnswers.enqueue(pfad);
            d.Datei()->click();
            ASSERT_TRUE(d.OK()->isEnabled());
            d.OK()->click();
        });
        ASSERT_EQ(Hauptliste().ListCount(), 2);
    }

    Aktualisierung::Abo eintraege_;
};

TEST_P(Rundreise, TheTextFileComesBackCellForCellEveryCellEditable)
{
    const QString pfad = Pfad("liste.txt");
    Seam().fileAnswers.enqueue(pfad);
    Export::ExportiereDatei(Hauptliste(), QStringLiteral("Projects"));
    auto d = testsupport::NeuerDialog<ImportDialogDatei>();
    d->ImportTrenn()->SetListIndex(2);
    Seam().fileAnswers.enqueue(pfad);
    d->Datei()->click();
    const fw::ListBox& vorschau = *d->Hauptliste();
    ASSERT_EQ(vorschau.ListCount(), Hauptliste().ListCount());
    for (int r = 0; r < vorschau.ListCount(); ++r) {
        EXPECT_EQ(Zeile(vorschau, r), Zeile(Hauptliste(), r)) << r;
        for (int c = 0; c < 14; ++c)
            EXPECT_TRUE(Editierbar(vorschau, r, c)) << r << "," << c;
    }
    EXPECT_TRUE(d->OK()->isEnabled());
}

TEST_P(Rundreise, TheXMLFileComesBackCellForCellEmptyCellsNotEditable)
{
    const QString pfad = Pfad("liste.xml");
    Seam().fileAnswers.enqueue(pfad);
    Export::ExportiereXML(Hauptliste(), QStringLiteral("Projects"));
    auto d = testsupport::NeuerDialog<ImportDialogXML>();
    Seam().fileAnswers.enqueue(pfad);
    d->Datei()->click();
    EXPECT_TRUE(Seam().messages.isEmpty());
    const fw::ListBox& vorschau = *d->Hauptliste();
    ASSERT_EQ(vorschau.ListCount(), Hauptliste().ListCount());
    for (int r = 0; r < vorschau.ListCount(); ++r) {
        EXPECT_EQ(Zeile(vorschau, r), Zeile(Hauptliste(), r)) << r;
        for (int c = 0; c < 14; ++c)
            EXPECT_EQ(Editierbar(vorschau, r, c), !Hauptliste().Cell(r, c).isEmpty()) << r << "," << c;
    }
    // The renamed level came back to its column by its element name.
    EXPECT_EQ(vorschau.Heading(1), QStringLiteral("Modulalt"));
    EXPECT_EQ(vorschau.Cell(0, 1).isEmpty(), Hauptliste().Cell(0, 1).isEmpty());
    EXPECT_TRUE(d->OK()->isEnabled());

    // And in again: each entry twice.
    testsupport::ZeigeModal<ImportDialogXML>(Seam(), *d, [](ImportDialogXML& dialog) { dialog.OK()->click(); });
    EXPECT_EQ(Eintraege(), 4);
    EXPECT_EQ(Hauptliste().ListCount(), 4);
}

ZOLVO_BEIDE_DATENBANKEN(Rundreise);

} // namespace
