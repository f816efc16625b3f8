// The CUPS "Print" dialog: what it shows, derives, hands out and keeps.
#include "printing/DruckCUPS.h"

#include "db/Voreinstellungen.h"
#include "platform/application/Quit.h"
#include "platform/controls/BevelButton.h"
#include "platform/controls/PopupMenu.h"
#include "platform/controls/SpellChecking.h"
#include "support/ModalScript.h"
#include "support/ProgramScope.h"
#include "support/WindowShots.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The whole outcome as one value, so a single EXPECT_EQ compares it. Every number starts at -1, so
// a field that GetWerte leaves untouched shows up, while the zeros after Cancel show that it wrote
// them.
struct Werte {
    bool ok = false;
    QString papier;
    qint64 faktor = -1, aufloesung = -1, breite = -1, hoehe = -1, links = -1, rand = -1;
    bool operator==(const Werte&) const = default;
};

// gtest prints a Werte through this overload when a comparison fails, on one line.
void PrintTo(const Werte& w, std::ostream* os)
{
    *os << (w.ok ? "OK " : "Cancel ") << w.papier.toStdString() << ", factor " << w.faktor << ", " << w.aufloesung
        << " dpi, " << w.breite << " x " << w.hoehe << ", left " << w.links << ", border " << w.rand;
}

class DruckCUPSTest : public testsupport::ProgrammTest {
protected:
    // Runs one modal showing. The script acts on the window named "DruckCUPS" once it is open, and
    // each step here closes it with OK, Cancel or a key. The results are then read from the closed
    // dialog.
    Werte Zeige(const std::function<void(DruckCUPS&)>& schritt)
    {
        DruckCUPS dialog;
        testsupport::ModalScript script;
        script.On<DruckCUPS>("DruckCUPS", schritt);
        fw::ExecModal(dialog);
        Werte w;
        w.ok = dialog.GetWerte(w.papier, w.faktor, w.aufloesung, w.breite, w.hoehe, w.links, w.rand);
        // These are fresh locals with the same -1 start, so a match proves that the three-value
        // form wrote each of them itself.
        QString papier;
        qint64 breite = -1, hoehe = -1;
        // The chart's form hands out the same fields.
        EXPECT_EQ(dialog.GetWerte(papier, breite, hoehe), w.ok);
        EXPECT_EQ(papier, w.papier);
        EXPECT_EQ(breite, w.breite);
        EXPECT_EQ(hoehe, w.hoehe);
        return w;
    }

    // A setting's row as the settings table holds it; "(none)" without one.
    QString Zeile(const QString& feld, int nummer)
    {
        fw::RowSet rs = Programm().Db().SQLSelect(
            QStringLiteral("select Wert from Voreinstellung where Feld = ? and Nummer = ?"), {feld, nummer});
        // An empty row set means the setting was never stored. The tests tell this apart from a
        // stored empty text.
        return rs.IsEOF() ? QStringLiteral("(none)") : rs.Text(QStringLiteral("Wert"));
    }

    // The six stored window values, in this order: paper row, resolution row, left, border, width,
    // height. After Cancel with Letter, 300 dpi and typed 21/201/2449/abc they read 1, 1, 201, 21,
    // 2449, abc.
    QStringList Fensterwerte()
    {
        QStringList werte;
        for (int n = 1; n <= 6; ++n)
            werte << Zeile(QStringLiteral("WertWerteCUPS"), n);
        return werte;
    }

    // Border, left, width, height as the fields show them.
    static QStringList Details(const DruckCUPS& d)
    {
        return {d.Rand()->text(), d.Links()->text(), d.Breite()->text(), d.Hoehe()->text()};
    }

    // Types the four detail fields as raw text, in the order Details reads them.
    static void Tippe(DruckCUPS& d, const QString& rand, const QString& links, const QString& breite,
                      const QString& hoehe)
    {
        d.Rand()->setText(rand);
        d.Links()->setText(links);
        d.Breite()->setText(breite);
        d.Hoehe()->setText(hoehe);
    }
};

TEST_P(DruckCUPSTest, FirstUseShowsA4At150DpiAndTheStandardCommands)
{
    const Werte w = Zeige([](DruckCUPS& d) {
        EXPECT_EQ(d.windowTitle(), "Print");
        EXPECT_EQ(d.Papierformat()->Text(), "DIN A4");
        EXPECT_EQ(d.DruckAufloesung()->Text(), "150 dpi");
        EXPECT_EQ(d.Papierformat()->ListCount(), 2);
        EXPECT_EQ(d.DruckAufloesung()->ListCount(), 3);
        // At A4 and 150 dpi the details start at border 10, left 100, width 1190 and height 1684.
        // The other rows scale these.
        EXPECT_EQ(Details(d), QStringList({"10", "100", "1190", "1684"}));
        EXPECT_EQ(d.DruckPara()->text(), "lpr -o media=^1 ^2");
        EXPECT_EQ(d.LoeschPara()->text(), "rm ^1");
        for (QLineEdit* feld : {d.Rand(), d.Links(), d.Breite(), d.Hoehe(), d.DruckPara(), d.LoeschPara()}) {
            EXPECT_EQ(feld->maxLength(), 250);
            EXPECT_FALSE(fw::AutomaticSpellChecking(feld));
        }
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(d.Pixel(i)->text(), "Pixel");
        EXPECT_EQ(d.DruckParaStandard()->Caption(), "S");
        EXPECT_EQ(d.LoeschParaStandard()->Caption(), "S");
        EXPECT_TRUE(d.OK()->isDefault());
        EXPECT_FALSE(d.windowFlags() & Qt::WindowCloseButtonHint);
        // A fixed size and an empty list of layout differences pin the window's geometry.
        EXPECT_EQ(d.size(), QSize(359, 337));
        EXPECT_EQ(testsupport::LayoutDifferences(d).join("; ").toStdString(), "");
        d.OK()->click();
    });
    // The paper is handed out as "A4", not as its shown text "DIN A4". 150 dpi gives factor 2 and
    // 600 dpi gives 8, so the factor follows the resolution.
    EXPECT_EQ(w, (Werte{true, "A4", 2, 150, 1190, 1684, 100, 10}));
}

TEST_P(DruckCUPSTest, PaperAndResolutionRecomputeTheDetailsOverTypedNumbers)
{
    // Each case holds a paper row, a resolution row and the details expected after them. Every
    // value at 300 dpi is twice the 150 dpi one, and at 600 dpi four times, e.g. Letter width
    // 1224, 2448, 4896.
    struct Fall {
        int papier, aufloesung;
        QStringList details; // border, left, width, height
    };
    const Fall faelle[] = {
        {0, 0, {"10", "100", "1190", "1684"}}, {0, 1, {"20", "200", "2380", "3368"}},
        {0, 2, {"40", "400", "4760", "6736"}}, {1, 0, {"10", "100", "1224", "1584"}},
        {1, 1, {"20", "200", "2448", "3168"}}, {1, 2, {"40", "400", "4896", "6336"}},
    };
    Zeige([&](DruckCUPS& d) {
        for (const Fall& f : faelle) {
            Tippe(d, "1", "2", "3", "4");
            // Each change alone recomputes: the paper first, then the resolution.
            d.Papierformat()->SetListIndex(f.papier);
            // Moves to another resolution row first, so the final selection is a real change. The
            // second typing then proves that this change, and nothing earlier, overwrites the
            // typed numbers.
            d.DruckAufloesung()->SetListIndex(f.aufloesung == 0 ? 1 : 0);
            Tippe(d, "1", "2", "3", "4");
            d.DruckAufloesung()->SetListIndex(f.aufloesung);
            EXPECT_EQ(Details(d), f.details) << "paper row " << f.papier << ", resolution row " << f.aufloesung;
        }
        // Only the shown details matter here, so the dialog is cancelled.
        d.Abbrechen()->click();
    });
}

TEST_P(DruckCUPSTest, TypedNumbersAreReadLeniently)
{
    const Werte w = Zeige([](DruckCUPS& d) {
        // Text shapes the reading must cope with: a unit after the number, a sign, a fraction, and
        // no digits at all.
        Tippe(d, "7 px", "-3.7", "1200.9", "abc");
        d.OK()->click();
    });
    // Traced: border "7 px" gives 7, left "-3.7" gives -3, width "1200.9" gives 1200 and height
    // "abc" gives 0. The leading number counts and its fraction is cut toward zero; OK is not
    // refused.
    EXPECT_EQ(w, (Werte{true, "A4", 2, 150, 1200, 0, -3, 7}));
}

TEST_P(DruckCUPSTest, OkAtA4And600DpiHandsOutThePageOfBothForms)
{
    const Werte w = Zeige([](DruckCUPS& d) {
        d.DruckAufloesung()->SetListIndex(2);
        d.OK()->click();
    });
    // Row 2 is 600 dpi with factor 8, four times every detail of the 150 dpi default.
    EXPECT_EQ(w, (Werte{true, "A4", 8, 600, 4760, 6736, 400, 40}));
}

TEST_P(DruckCUPSTest, CancelKeepsTheCommandsButStoresTheWindowValues)
{
    // A stored print command that the dialog must show and that Cancel must leave in place.
    Programm().VorEin().SetCUPSDrucken("lp -d buero ^2");
    const Werte w = Zeige([](DruckCUPS& d) {
        d.Papierformat()->SetListIndex(1);
        d.DruckAufloesung()->SetListIndex(1);
        Tippe(d, "21", "201", "2449", "abc");
        d.DruckPara()->setText("lpr ^2");
        // The emptied delete field is not stored on Cancel either, so its row stays absent.
        d.LoeschPara()->clear();
        d.Abbrechen()->click();
    });
    // After Cancel only the resolution is handed out, as it was chosen.
    EXPECT_EQ(w, (Werte{false, "", 0, 300, 0, 0, 0, 0}));
    EXPECT_EQ(Zeile("CUPSDrucken", 1), "lp -d buero ^2");
    EXPECT_EQ(Zeile("CUPSLoeschen", 1), "(none)");
    // The window values are stored even on Cancel, including the typed height "abc" as text.
    EXPECT_EQ(Fensterwerte(), QStringList({"1", "1", "201", "21", "2449", "abc"}));

    // The stored texts win over what the stored rows would compute.
    Zeige([](DruckCUPS& d) {
        EXPECT_EQ(d.Papierformat()->Text(), "Letter");
        EXPECT_EQ(d.DruckAufloesung()->Text(), "300 dpi");
        // The typed texts return unchanged, "abc" included, although Letter at 300 dpi would give
        // 20, 200, 2448, 3168.
        EXPECT_EQ(Details(d), QStringList({"21", "201", "2449", "abc"}));
        EXPECT_EQ(d.DruckPara()->text(), "lp -d buero ^2");
        // There is no stored delete row, so the standard command fills the field.
        EXPECT_EQ(d.LoeschPara()->text(), "rm ^1");
        // Escape closes the dialog so that Zeige returns.
        QTest::keyClick(&d, Qt::Key_Escape);
    });
}

TEST_P(DruckCUPSTest, OkStoresBothCommandsAnEmptiedOneAsEmpty)
{
    EXPECT_TRUE(Zeige([](DruckCUPS& d) {
                    d.DruckPara()->setText("lp -o media=^1 -t ^P ^2");
                    d.LoeschPara()->clear();
                    // Return presses the default OK button.
                    QTest::keyClick(&d, Qt::Key_Return);
                }).ok);
    EXPECT_EQ(Zeile("CUPSDrucken", 1), "lp -o media=^1 -t ^P ^2");
    // Stored, so that it reads back empty instead of as the standard.
    EXPECT_NE(Zeile("CUPSLoeschen", 1), "(none)");
    // Reading back the stored empty row gives "", not the standard "rm ^1".
    EXPECT_EQ(Programm().VorEin().GetCUPSLoeschen(), "");

    Zeige([](DruckCUPS& d) {
        // The emptied command shows as empty in the dialog as well.
        EXPECT_EQ(d.LoeschPara()->text(), "");
        // The "S" buttons put the standard commands back, stored only at OK.
        d.DruckParaStandard()->click();
        d.LoeschParaStandard()->click();
        EXPECT_EQ(d.DruckPara()->text(), "lpr -o media=^1 ^2");
        EXPECT_EQ(d.LoeschPara()->text(), "rm ^1");
        d.Abbrechen()->click();
    });
    // The standard put back by "S" was not stored, because this showing was cancelled.
    EXPECT_EQ(Programm().VorEin().GetCUPSLoeschen(), "");
}

ZOLVO_BEIDE_DATENBANKEN(DruckCUPSTest);

} // namespace
