// The writes that give many rows a record ID each, on both engines: the
// initial rows of a new database, the copy of a category subtree and the copy
// of an entry's documents. Their IDs are new to the database, each used once,
// and the counter follows them; a server database's counter is read and
// stored once per write, not once per row.

#include "DBFixture.h"

#include "db/DBInterface.h"
#include "db/DBVorgabe.h"
#include "db/HilfsroutinenDB.h"
#include "db/UniqueID.h"
#include "platform/text/Texts.h"
#include "support/Werkzeuge.h"

#include <QSet>

#include <functional>
#include <vector>

namespace {

class IDBloecke : public dbtest::CreatedDatabase {
protected:
    quint64 Anweisungen(const std::function<void()>& schritt)
    {
        const quint64 vorher = Db().StatementCount();
        schritt();
        return Db().StatementCount() - vorher;
    }

    // Every record ID and category key the database holds.
    QSet<QString> Vergeben()
    {
        QSet<QString> ids;
        for (const char* tabelle : {"Projekte", "Kategorien", "Dokumente", "Ersteller", "Geloescht", "Eingearbeitet"}) {
            for (const QString& id : Ids(Db().SQLSelect(QStringLiteral("select ID from ") + QLatin1String(tabelle))))
                ids << id;
        }
        for (const QString& nummer : Ids(Db().SQLSelect(QStringLiteral("select Nummer from Kategorien")), "Nummer"))
            ids << nummer;
        return ids;
    }

    // The new IDs are each used once, held by no row before, and the next ID
    // handed out lies above them all.
    void SindNeu(const QStringList& neu, const QSet<QString>& vorher)
    {
        const QSet<QString> einmal(neu.begin(), neu.end());
        EXPECT_EQ(einmal.size(), neu.size()) << "an ID used twice";
        EXPECT_FALSE(einmal.intersects(vorher)) << "an ID that a row held already";
        const qint64 naechste = Hilfsroutinen::GetUniqueID().toLongLong();
        for (const QString& id : neu)
            EXPECT_GT(naechste, id.toLongLong()) << id.toStdString();
    }
};

TEST_P(IDBloecke, ASubtreeCopyTakesNewIdsAndNoCounterStatementsPerRow)
{
    // Q holds four rows on three levels, S one.
    Category(QStringLiteral("q"), QStringLiteral("Q"), QStringLiteral("Top"), 1, QStringLiteral("Q"));
    Category(QStringLiteral("q1"), QStringLiteral("Q1"), QStringLiteral("Q"), 2, QStringLiteral("Q1"));
    Category(QStringLiteral("q11"), QStringLiteral("Q11"), QStringLiteral("Q1"), 3, QStringLiteral("Q11"));
    Category(QStringLiteral("q12"), QStringLiteral("Q12"), QStringLiteral("Q1"), 3, QStringLiteral("Q12"));
    Category(QStringLiteral("q2"), QStringLiteral("Q2"), QStringLiteral("Q"), 2, QStringLiteral("Q2"));
    Category(QStringLiteral("s"), QStringLiteral("S"), QStringLiteral("Top"), 1, QStringLiteral("S"));
    Category(QStringLiteral("s1"), QStringLiteral("S1"), QStringLiteral("S"), 2, QStringLiteral("S1"));
    const QSet<QString> vorher = Vergeben();

    // A row copied costs the question for its children and its insert.
    const quint64 eine =
        Anweisungen([] { DBInterface::DBKopiereUnterkategorien(QStringLiteral("S"), QStringLiteral("S-Kopie")); });
    const quint64 vier =
        Anweisungen([] { DBInterface::DBKopiereUnterkategorien(QStringLiteral("Q"), QStringLiteral("Q-Kopie")); });
    EXPECT_EQ(vier - eine, 2u * 3u);

    struct Kopie {
        QString id, nummer, mutter, wert;
    };
    std::vector<Kopie> kopien;
    fw::RowSet rs = Db().SQLSelect(QStringLiteral("select * from Kategorien order by Ebene, Wert"));
    for (; !rs.IsEOF(); rs.MoveNext()) {
        if (!vorher.contains(rs.Text(QStringLiteral("ID"))))
            kopien.push_back({rs.Text(QStringLiteral("ID")), rs.Text(QStringLiteral("Nummer")),
                              rs.Text(QStringLiteral("MotherNummer")), rs.Text(QStringLiteral("Wert"))});
    }
    ASSERT_EQ(kopien.size(), 5u);
    QStringList werte, neu;
    for (const Kopie& k : kopien) {
        werte << k.wert;
        neu << k.id << k.nummer;
    }
    EXPECT_EQ(werte, (QStringList{"Q1", "Q2", "S1", "Q11", "Q12"}));
    SindNeu(neu, vorher);
    // Each copy hangs below the copy of its parent.
    const QString q1 = kopien[0].nummer;
    const char* const muetter[] = {"Q-Kopie", "Q-Kopie", "S-Kopie", nullptr, nullptr};
    for (std::size_t i = 0; i < kopien.size(); ++i)
        EXPECT_EQ(kopien[i].mutter, muetter[i] ? QString::fromLatin1(muetter[i]) : q1) << kopien[i].wert.toStdString();
}

TEST_P(IDBloecke, DocumentCopiesTakeNewIdsAndNoCounterStatementsPerRow)
{
    Document(QStringLiteral("a1"), QStringLiteral("a"), 1, QStringLiteral("a1"));
    for (const char* id : {"b1", "b2", "b3", "b4"})
        Document(QLatin1String(id), QStringLiteral("b"), 1, QLatin1String(id));
    const QSet<QString> vorher = Vergeben();

    const quint64 eine = Anweisungen([] { Hilfsroutinen::KopiereDokumente(QStringLiteral("a"), QStringLiteral("x")); });
    const quint64 vier = Anweisungen([] { Hilfsroutinen::KopiereDokumente(QStringLiteral("b"), QStringLiteral("y")); });
    EXPECT_EQ(vier - eine, 3u) << "one insert for each further document";

    const QStringList kopien = Ids(Db().SQLSelect(QStringLiteral("select ID from Dokumente where MotherID in (?, ?)"),
                                                  {QStringLiteral("x"), QStringLiteral("y")}));
    ASSERT_EQ(kopien.size(), 5);
    SindNeu(kopien, vorher);
}

TEST_P(IDBloecke, TheInitialRowsTakeNewIdsAndNoCounterStatementsPerRow)
{
    const auto anlegen = [&] {
        Db().SQLExecute(QStringLiteral("Delete From Kategorien"));
        Db().SQLExecute(QStringLiteral("Delete From Ersteller"));
        const QSet<QString> vorher = Vergeben();
        const quint64 anweisungen = Anweisungen([&] { DBVorgabe::VorgabeInit(Db()); });
        const QStringList neu = Ids(Db().SQLSelect(QStringLiteral("select ID from Kategorien"))) +
                                Ids(Db().SQLSelect(QStringLiteral("select ID from Ersteller")));
        SindNeu(neu, vorher);
        return anweisungen;
    };
    const quint64 gross = anlegen(); // 426 categories
    ASSERT_TRUE(testsupport::LadeUebersetzung("app.KategorieLevel1\tA\napp.KategorieLevel2\tx;y\n"
                                              "app.KategorieLevel3\t1\napp.KategorieLevel4\t1\n"
                                              "app.KategorieLevel5\tp;q\n"));
    const quint64 klein = anlegen(); // 11 categories
    fw::ClearTranslations();
    EXPECT_EQ(gross - klein, 426u - 11u) << "one insert for each further category";
}

ZOLVO_BEIDE_DATENBANKEN(IDBloecke);

} // namespace
