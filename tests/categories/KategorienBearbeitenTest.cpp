// The "Edit Categories" window on both engines: its frame and layout, the
// level names on OK and Cancel, and the close work after every close.

#include "KategorienFixture.h"

#include "categories/KategorienBearbeiten.h"
#include "db/Voreinstellungen.h"
#include "foundation/GlobaleDaten.h"
#include "platform/application/Quit.h"
#include "support/WindowShots.h"
#include "ui_common/Aktualisierung.h"

#include <QMenuBar>
#include <QTest>
#include <QTimer>

#include <functional>

namespace kategorientest {
namespace {

class Bearbeiten : public KategorienTest {
protected:
    void SetUp() override
    {
        KategorienTest::SetUp();
        hauptliste_ = Aktualisierung::Abonniere(Aktualisierung::Anlass::Hauptliste, [this] { ++gesamtAktualisiert_; });
    }
    void TearDown() override
    {
        hauptliste_ = {};
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        KategorienTest::TearDown();
    }

    // Runs the window modally; what the test does meanwhile ends it.
    int Zeige(const std::function<void(KategorienBearbeiten&)>& waehrend)
    {
        KategorienBearbeiten& fenster = KategorienBearbeiten::Instance();
        QTimer::singleShot(0, &fenster, [&fenster, waehrend] { waehrend(fenster); });
        return fw::ExecModal(fenster);
    }

    QString Einstellung(const QString& feld)
    {
        fw::RowSet rs =
            Db().SQLSelect(QStringLiteral("select Wert from Voreinstellung where Feld = ? and Nummer = 1"), {feld});
        return rs.IsEOF() ? QStringLiteral("(none)") : rs.Text(QStringLiteral("Wert"));
    }

    int gesamtAktualisiert_ = 0;
    Aktualisierung::Abo hauptliste_;
};

TEST_P(Bearbeiten, EveryCloseStoresThePlaceEmptiesTheCacheAndRebuildsTheMainList)
{
    struct Case {
        const char* name;
        std::function<void(KategorienBearbeiten&)> schliesse;
        int ergebnis;
        const char* name2; // level name 2 afterwards
    };
    const Case cases[] = {
        {"OK", [](KategorienBearbeiten& f) { f.OK()->click(); }, QDialog::Accepted, ""},
        {"Cancel", [](KategorienBearbeiten& f) { f.Abbrechen()->click(); }, QDialog::Rejected, "Categorie 2"},
        {"Return", [](KategorienBearbeiten& f) { QTest::keyClick(f.KatContainer()->NameFeld(1), Qt::Key_Return); },
         QDialog::Accepted, ""},
        {"Escape", [](KategorienBearbeiten& f) { QTest::keyClick(f.KatContainer()->NameFeld(1), Qt::Key_Escape); },
         QDialog::Rejected, "Categorie 2"},
        {"the window system", [](KategorienBearbeiten& f) { f.close(); }, QDialog::Rejected, "Categorie 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GlobaleDaten::KategorienPuffer.insert(QStringLiteral("N1"), QStringLiteral("Alpha"));
        gesamtAktualisiert_ = 0;
        QPoint ort;
        const int ergebnis = Zeige([&](KategorienBearbeiten& f) {
            EXPECT_EQ(Einstellung(QStringLiteral("OffenKategorienBearbeiten")), QStringLiteral("1"));
            f.move(40, 50);
            ort = f.pos();
            f.KatContainer()->NameFeld(2)->clear();
            c.schliesse(f);
        });
        EXPECT_EQ(ergebnis, c.ergebnis);
        EXPECT_EQ(Einstellung(QStringLiteral("WinKategorienBearbeiten")),
                  QStringLiteral("%1,%2,581,510").arg(ort.x()).arg(ort.y()));
        EXPECT_EQ(Einstellung(QStringLiteral("OffenKategorienBearbeiten")), QStringLiteral("0"));
        EXPECT_TRUE(GlobaleDaten::KategorienPuffer.isEmpty());
        EXPECT_EQ(gesamtAktualisiert_, 1);
        EXPECT_EQ(Programm().VorEin().GetKategorienName(2), QString::fromLatin1(c.name2));
        EXPECT_EQ(KategorienBearbeiten::IfOpen(), nullptr);
        Programm().VorEin().SetKategorienName(2, QStringLiteral("Categorie 2"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_P(Bearbeiten, TreeChangesStayAfterCancel)
{
    const auto vorher = Kategorien();
    Zeige([](KategorienBearbeiten& f) {
        f.KatContainer()->LoeschenKnopf(5)->click();
        f.Abbrechen()->click();
    });
    EXPECT_EQ(Kategorien().size(), vorher.size() - 1);
    EXPECT_EQ(Geloescht(), QStringList{"Kategorien:k-N11111"});
}

TEST_P(Bearbeiten, AStoredPositionOnAScreenIsTakenTheStoredSizeNever)
{
    struct Case {
        const char* name;
        QRect gespeichert;
        bool genommen;
    };
    const Case cases[] = {
        {"on the screen", QRect(30, 40, 900, 900), true},
        {"off every screen", QRect(-5000, -5000, 581, 510), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Programm().VorEin().SetFensterInfo(QStringLiteral("KategorienBearbeiten"), c.gespeichert.x(), c.gespeichert.y(),
                                           c.gespeichert.width(), c.gespeichert.height());
        Zeige([&](KategorienBearbeiten& f) {
            EXPECT_EQ(f.size(), QSize(581, 510));
            EXPECT_EQ(f.pos() == c.gespeichert.topLeft(), c.genommen) << f.x() << "," << f.y();
            f.Abbrechen()->click();
        });
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_P(Bearbeiten, TheWindowIsAFixedModalDialogAsItsTablesSay)
{
    Zeige([](KategorienBearbeiten& f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Edit Categories"));
        EXPECT_EQ(f.size(), QSize(581, 510));
        EXPECT_EQ(f.minimumSize(), f.maximumSize());
        EXPECT_TRUE(f.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        EXPECT_FALSE(f.windowFlags().testFlag(Qt::WindowCloseButtonHint));
        EXPECT_FALSE(f.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        EXPECT_TRUE(f.isModal());
        EXPECT_EQ(f.findChild<QMenuBar*>(), nullptr);
        EXPECT_EQ(f.Abbrechen()->text(), QStringLiteral("Cancel"));
        EXPECT_EQ(f.OK()->text(), QStringLiteral("OK"));
        EXPECT_EQ(testsupport::LayoutDifferences(f).join(QStringLiteral("; ")).toStdString(), "");
        EXPECT_EQ(f.KatContainer()->geometry(), QRect(19, 19, 542, 426));
        EXPECT_EQ(f.Abbrechen()->geometry(), QRect(369, 470, 90, 20));
        EXPECT_EQ(f.OK()->geometry(), QRect(499, 470, 62, 20));
        f.Abbrechen()->click();
    });
}

ZOLVO_BEIDE_DATENBANKEN(Bearbeiten);

} // namespace
} // namespace kategorientest
