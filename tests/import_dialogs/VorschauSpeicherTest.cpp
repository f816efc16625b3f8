// What the text-file preview holds for a long file of short lines, against
// the file's size: a cell text kept twice, a text per row for the line it
// came from, or a costly mark per invalid cell each shows at once.

#include "import_dialogs/ImportDialogDatei.h"

#include "import_dialogs/DateiImportFixture.h"
#include "platform/controls/PopupMenu.h"

#include <QPushButton>

#include <malloc.h>

namespace {

// The bytes the program has taken from the heap and not given back.
size_t Belegt()
{
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

class VorschauSpeicher : public testsupport::DateiImportTest {};

TEST_P(VorschauSpeicher, ThePreviewOfShortLinesHoldsLessThanTenTimesTheFile)
{
    // Lines of the tab-separated list export with short values; every other
    // one names a creator the database lacks, so half the rows carry a mark.
    constexpr int Zeilen = 50000;
    QByteArray inhalt;
    for (int i = 0; i < Zeilen; ++i)
        inhalt += QStringLiteral("\t\t\t\t\t%1\t%2\t%3.03.2024\t\t\t\t\tT%4\tx\n")
                      .arg(i % 3 ? QStringLiteral("Error") : QStringLiteral("Function"),
                           i % 2 ? QStringLiteral("Anna") : QStringLiteral("Otto"))
                      .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                      .arg(i)
                      .toUtf8();
    const QString pfad = Datei("kurz.txt", inhalt);
    auto dialog = testsupport::NeuerDialog<ImportDialogDatei>();
    dialog->ImportTrenn()->SetListIndex(2);
    // A first preview makes what every preview uses once (the progress
    // window, the list's font).
    Seam().fileAnswers.enqueue(Datei("klein.txt", "\t\t\t\t\tError\tAnna\n"));
    dialog->Datei()->click();
    ASSERT_EQ(dialog->Hauptliste()->ListCount(), 1);

    const size_t vorher = Belegt();
    Seam().fileAnswers.enqueue(pfad);
    dialog->Datei()->click();
    ASSERT_EQ(dialog->Hauptliste()->ListCount(), Zeilen);
    EXPECT_EQ(dialog->Hauptliste()->Cell(Zeilen - 1, 12), QStringLiteral("T%1").arg(Zeilen - 1));
    EXPECT_FALSE(dialog->OK()->isEnabled());

    const double faktor = double(Belegt() - vorher) / double(inhalt.size());
    RecordProperty("held per byte of the file", QString::number(faktor, 'f', 1).toStdString());
    EXPECT_LT(faktor, 10.0) << "the preview of " << inhalt.size() << " bytes holds " << (Belegt() - vorher) << " bytes";
}

ZOLVO_BEIDE_DATENBANKEN(VorschauSpeicher);

} // namespace
