// The "Export to PDF" dialog: what it shows, hands out and keeps.
#include "printing/DruckPDF.h"

#include "db/Voreinstellungen.h"
#include "platform/application/Quit.h"
#include "platform/controls/PopupMenu.h"
#include "platform/controls/SpellChecking.h"
#include "platform/text/Texts.h"
#include "support/ModalScript.h"
#include "support/ProgramScope.h"
#include "support/QtPrinting.h"
#include "support/Werkzeuge.h"
#include "support/WindowShots.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The outcome compared whole: paper, orientation and font as handed out, then the size and both
// borders as numbers. The numbers stay -1 until GetWerte writes them.
struct Werte {
    bool ok = false;
    QString papier, ausrichtung, schrift;
    qint64 groesse = -1, links = -1, rand = -1;
    bool operator==(const Werte&) const = default;
};

// gtest's print hook for a Werte in failure messages.
void PrintTo(const Werte& w, std::ostream* os)
{
    *os << (w.ok ? "OK " : "Cancel ") << w.papier.toStdString() << ", " << w.ausrichtung.toStdString() << ", "
        << w.schrift.toStdString() << ", " << w.groesse << ", left " << w.links << ", border " << w.rand;
}

class DruckPDFTest : public testsupport::ProgrammTest {
protected:
    // Shows a new dialog, lets the step act on it, and reads it afterwards.
    Werte Zeige(const std::function<void(DruckPDF&)>& schritt, const std::function<void(DruckPDF&)>& vorher = {})
    {
        // vorher acts on the dialog before it is shown, for setup such as DisableBorder.
        DruckPDF dialog;
        if (vorher)
            vorher(dialog);
        testsupport::ModalScript script;
        script.On<DruckPDF>("DruckPDF", schritt);
        fw::ExecModal(dialog);
        Werte w;
        w.ok = dialog.GetWerte(w.papier, w.ausrichtung, w.schrift, w.groesse, w.links, w.rand);
        return w;
    }

    // The six window values as the settings read them; "(none)" for one
    // that has no row in the settings table.
    QStringList Fensterwerte()
    {
        QStringList werte;
        for (int n = 1; n <= 6; ++n) {
            // Whether the row exists decides between "(none)" and the value the settings give. A
            // stored empty text therefore reads "" and stays distinct from a missing row.
            fw::RowSet rs = Programm().Db().SQLSelect(
                QStringLiteral("select Wert from Voreinstellung where Feld = ? and Nummer = ?"),
                {QStringLiteral("WertWertePDF"), n});
            QString wert;
            Programm().VorEin().GetFensterWert("WertePDF", n, wert);
            werte << (rs.IsEOF() ? QStringLiteral("(none)") : wert);
        }
        return werte;
    }

    // Selects popup rows by position and types both border fields. With the default texts, paper
    // row 3 is Letter and size row 11 is 72.
    static void Setze(DruckPDF& d, int papier, int ausrichtung, int schrift, int groesse, const QString& rand,
                      const QString& links)
    {
        d.Papierformat()->SetListIndex(papier);
        d.Ausrichtung()->SetListIndex(ausrichtung);
        d.SchriftArt()->SetListIndex(schrift);
        d.SchriftGroesse()->SetListIndex(groesse);
        d.BlattRand()->setText(rand);
        d.BlattLinks()->setText(links);
    }
};

TEST_P(DruckPDFTest, FirstUseShowsTheDefaultsAndOkHandsThemOut)
{
    const Werte w = Zeige([](DruckPDF& d) {
        EXPECT_EQ(d.windowTitle(), "Export to PDF");
        EXPECT_EQ(d.Papierformat()->Text(), "DIN A4");
        EXPECT_EQ(d.Ausrichtung()->Text(), "Portrait");
        EXPECT_EQ(d.SchriftArt()->Text(), "Courier");
        EXPECT_EQ(d.SchriftGroesse()->Text(), "10");
        EXPECT_EQ(d.SchriftGroesse()->ListCount(), 12);
        EXPECT_EQ(d.Papierformat()->ListCount(), 5);
        // The borders start empty, and an empty border is handed out as 0.
        EXPECT_TRUE(d.BlattRand()->text().isEmpty());
        EXPECT_TRUE(d.BlattLinks()->text().isEmpty());
        for (QLineEdit* feld : {d.BlattRand(), d.BlattLinks()}) {
            EXPECT_EQ(feld->maxLength(), 250);
            EXPECT_FALSE(fw::AutomaticSpellChecking(feld));
        }
        EXPECT_TRUE(d.OK()->isDefault());
        EXPECT_FALSE(d.windowFlags() & Qt::WindowCloseButtonHint);
        EXPECT_EQ(d.size(), QSize(315, 256));
        EXPECT_EQ(testsupport::LayoutDifferences(d).join("; ").toStdString(), "");
        d.OK()->click();
    });
    // Paper and orientation come out as short keys, "a4" and "p", for the shown "DIN A4" and
    // "Portrait".
    EXPECT_EQ(w, (Werte{true, "a4", "p", "Courier", 10, 0, 0}));
    // Stored as row positions and texts: paper row 1, orientation row 0, font row 1, size row 1,
    // and the two empty border texts.
    EXPECT_EQ(Fensterwerte(), QStringList({"1", "0", "1", "1", "", ""}));
}

TEST_P(DruckPDFTest, CancelHandsOutNothingYetKeepsTheChoicesForNextTime)
{
    const Werte w = Zeige([](DruckPDF& d) {
        // Paper row 3, orientation row 1, font row 3 and size row 11, with border "7 px" and left
        // "abc".
        Setze(d, 3, 1, 3, 11, "7 px", "abc");
        d.Abbrechen()->click();
    });
    // Cancel hands out empty texts and zeros, not the choices.
    EXPECT_EQ(w, (Werte{false, "", "", "", 0, 0, 0}));
    // All six choices are still stored, the border texts exactly as typed.
    EXPECT_EQ(Fensterwerte(), QStringList({"3", "1", "3", "11", "7 px", "abc"}));

    const Werte wieder = Zeige([](DruckPDF& d) {
        EXPECT_EQ(d.Papierformat()->Text(), "Letter");
        EXPECT_EQ(d.BlattRand()->text(), "7 px");
        EXPECT_EQ(d.BlattLinks()->text(), "abc");
        d.OK()->click();
    });
    // The stored choices come back and OK hands them out: Letter, "l", Times, 72, left "abc" read
    // as 0 and border "7 px" as 7.
    EXPECT_EQ(wieder, (Werte{true, "letter", "l", "Times", 72, 0, 7}));
}

TEST_P(DruckPDFTest, EscapeCancelsAndReturnConfirms)
{
    // Escape gives false and Return gives true, since Return presses the default OK.
    EXPECT_FALSE(Zeige([](DruckPDF& d) { QTest::keyClick(&d, Qt::Key_Escape); }).ok);
    EXPECT_TRUE(Zeige([](DruckPDF& d) { QTest::keyClick(&d, Qt::Key_Return); }).ok);
}

TEST_P(DruckPDFTest, BordersAreReadLeniently)
{
    struct Fall {
        QString text;
        qint64 zahl;
    };
    // " 5" shows that leading blanks are skipped; "12.9" and "-3.7" show that the fraction is cut
    // toward zero.
    const Fall faelle[] = {{"7 px", 7}, {"abc", 0}, {"12.9", 12}, {"-3.7", -3}, {"", 0}, {" 5", 5}, {"30", 30}};
    for (const Fall& fall : faelle) {
        const Werte w = Zeige([&](DruckPDF& d) {
            d.BlattRand()->setText(fall.text);
            d.OK()->click();
        });
        EXPECT_EQ(w.rand, fall.zahl) << fall.text.toStdString();
    }
    // The left border is the fifth value, the border the sixth.
    const Werte w = Zeige([](DruckPDF& d) {
        d.BlattRand()->setText("20");
        d.BlattLinks()->setText("30");
        d.OK()->click();
    });
    EXPECT_EQ(w.links, 30);
    EXPECT_EQ(w.rand, 20);
}

TEST_P(DruckPDFTest, RowsAreHandedOutByPositionWhateverTheirTexts)
{
    ASSERT_TRUE(
        testsupport::LadeUebersetzung("DruckPDF.ResPapierformate\tA3 gross\\rA4 mittel\\rA5 klein\\rBrief\\rLang\n"
                                      "DruckPDF.ResAusrichtungen\tHoch\\rQuer\n"));
    const Werte w = Zeige([](DruckPDF& d) {
        EXPECT_EQ(d.Papierformat()->List(4), "Lang");
        // Paper row 4, orientation row 1, font row 5, size row 0, both borders empty.
        Setze(d, 4, 1, 5, 0, "", "");
        d.OK()->click();
    });
    // Cleared right after the showing, so the replaced texts reach no other test.
    fw::ClearTranslations();
    // Row 4 still hands out "legal" although its text now reads "Lang".
    EXPECT_EQ(w.papier, "legal");
    EXPECT_EQ(w.ausrichtung, "l");
    EXPECT_EQ(w.schrift, "ZapfDingbats");
    EXPECT_EQ(w.groesse, 9);
}

TEST_P(DruckPDFTest, AStoredRowOutsideThePopupSelectsTheDefault)
{
    // Row 99 lies far past the five paper rows, -1 below the first font row, and 12 one past the
    // last of the twelve sizes. Each of them falls back to its default.
    Programm().VorEin().SetFensterWert("WertePDF", 1, "99");
    Programm().VorEin().SetFensterWert("WertePDF", 3, "-1");
    Programm().VorEin().SetFensterWert("WertePDF", 4, "12");
    const Werte w = Zeige([](DruckPDF& d) { d.OK()->click(); });
    EXPECT_EQ(w.papier, "a4");
    EXPECT_EQ(w.schrift, "Courier");
    EXPECT_EQ(w.groesse, 10);
}

TEST_P(DruckPDFTest, DisabledBordersKeepStoreAndHandOutTheirValues)
{
    // Stored before the dialog opens: border "12" as value 5 and left "34" as value 6.
    Programm().VorEin().SetFensterWert("WertePDF", 5, "12");
    Programm().VorEin().SetFensterWert("WertePDF", 6, "34");
    const Werte w = Zeige(
        [](DruckPDF& d) {
            // Each border has three controls, label, field and unit, found by object name. A
            // missing one fails with its name.
            for (const char* name : {"BlattRandText", "BlattRand", "BlattRandEinheit", "BlattLinksText", "BlattLinks",
                                     "BlattLinksEinheit"}) {
                auto* control = d.findChild<QWidget*>(name);
                ASSERT_NE(control, nullptr) << name;
                EXPECT_FALSE(control->isEnabled()) << name;
            }
            EXPECT_TRUE(d.Papierformat()->isEnabled());
            d.OK()->click();
        },
        [](DruckPDF& d) { d.DisableBorder(); });
    // Disabled fields still hand out what was stored, left 34 and border 12.
    EXPECT_EQ(w.links, 34);
    EXPECT_EQ(w.rand, 12);
    // OK stores both of them again, unchanged.
    EXPECT_EQ(Fensterwerte().mid(4), QStringList({"12", "34"}));
}

ZOLVO_BEIDE_DATENBANKEN(DruckPDFTest);

} // namespace
