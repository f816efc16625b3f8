// The refresh broadcast: who is called, in which order, that a closed
// window is left alone, and what a refresh after stored work says when it
// fails.

#include "ui_common/Aktualisierung.h"

#include "platform/application/Quit.h"
#include "platform/database/DatabaseError.h"
#include "platform/files/SystemCause.h"
#include "platform/windows/Window.h"
#include "support/ProgramScope.h"

#include <QCoreApplication>
#include <QStringList>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <optional>

namespace {

using Aktualisierung::Anlass;

// A window that subscribes while it is open, as the main list does; its
// refresh would show it again if it were ever called once it is closed.
class Fenster : public fw::Window, public fw::ImplicitInstance<Fenster> {
public:
    static inline QStringList* protokoll = nullptr;

private:
    friend class fw::ImplicitInstance<Fenster>;
    Fenster()
    {
        Build(Layout, ui_);
        Aktualisierung::Abonniere(*this, Anlass::Hauptliste, [this] {
            *protokoll << QStringLiteral("fenster");
            show();
        });
    }
    struct Ui {};
    static inline const fw::WindowLayout<Ui> Layout{.key = "Fenster", .size = {120, 80}};
    Ui ui_;
};

class AktualisierungTest : public ::testing::Test {
protected:
    AktualisierungTest() { Fenster::protokoll = &protokoll; }
    ~AktualisierungTest() override
    {
        if (Fenster* f = Fenster::IfOpen())
            f->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Fenster::protokoll = nullptr;
    }

    Aktualisierung::Abo Schreibe(Anlass anlass, const QString& name)
    {
        return Aktualisierung::Abonniere(anlass, [this, name] { protokoll << name; });
    }

    testsupport::ProgramScope programm_;
    QStringList protokoll;
};

TEST_F(AktualisierungTest, TheSubscribersOfTheOccasionAreCalledInTheOrderTheySubscribed)
{
    Aktualisierung::Melde(Anlass::Eintraege); // nobody subscribed: nothing happens

    const Aktualisierung::Abo a = Schreibe(Anlass::Eintraege, QStringLiteral("a"));
    const Aktualisierung::Abo liste = Schreibe(Anlass::Hauptliste, QStringLiteral("liste"));
    const Aktualisierung::Abo b = Schreibe(Anlass::Eintraege, QStringLiteral("b"));
    const Aktualisierung::Abo datenbank = Schreibe(Anlass::Datenbank, QStringLiteral("datenbank"));
    const Aktualisierung::Abo c = Schreibe(Anlass::Eintraege, QStringLiteral("c"));

    Aktualisierung::Melde(Anlass::Eintraege);
    EXPECT_EQ(protokoll, (QStringList{"a", "b", "c"}));
    protokoll.clear();
    Aktualisierung::Melde(Anlass::Datenbank);
    Aktualisierung::Melde(Anlass::Hauptliste);
    EXPECT_EQ(protokoll, (QStringList{"datenbank", "liste"}));
}

TEST_F(AktualisierungTest, AnEndedSubscriptionIsNeverCalled)
{
    std::optional<Aktualisierung::Abo> zerstoert = Schreibe(Anlass::Eintraege, QStringLiteral("zerstoert"));
    Aktualisierung::Abo ersetzt = Schreibe(Anlass::Eintraege, QStringLiteral("ersetzt"));
    Aktualisierung::Abo bewegt = Schreibe(Anlass::Eintraege, QStringLiteral("bewegt"));
    Aktualisierung::Abo leer;
    EXPECT_FALSE(leer.Aktiv());

    zerstoert.reset();
    ersetzt = Schreibe(Anlass::Eintraege, QStringLiteral("neu"));
    Aktualisierung::Abo ziel = std::move(bewegt);
    EXPECT_FALSE(bewegt.Aktiv());
    EXPECT_TRUE(ziel.Aktiv());
    leer = {};

    Aktualisierung::Melde(Anlass::Eintraege);
    EXPECT_EQ(protokoll, (QStringList{"bewegt", "neu"}));

    ersetzt = {};
    {
        const Aktualisierung::Abo ende = std::move(ziel);
    }
    protokoll.clear();
    Aktualisierung::Melde(Anlass::Eintraege);
    EXPECT_TRUE(protokoll.isEmpty()) << "no call while nobody is subscribed";
}

TEST_F(AktualisierungTest, AClosedWindowIsNeitherCalledNorBroughtBack)
{
    const Aktualisierung::Abo vorher = Schreibe(Anlass::Hauptliste, QStringLiteral("vorher"));
    Fenster& fenster = Fenster::Instance();
    const Aktualisierung::Abo nachher = Schreibe(Anlass::Hauptliste, QStringLiteral("nachher"));
    Aktualisierung::Melde(Anlass::Hauptliste);
    EXPECT_EQ(protokoll, (QStringList{"vorher", "fenster", "nachher"}));

    // Closed, but not yet deleted: the window is done with.
    fenster.close();
    protokoll.clear();
    Aktualisierung::Melde(Anlass::Hauptliste);
    EXPECT_EQ(protokoll, (QStringList{"vorher", "nachher"}));
    EXPECT_EQ(Fenster::IfOpen(), nullptr);
    EXPECT_FALSE(fenster.isVisible());

    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    protokoll.clear();
    Aktualisierung::Melde(Anlass::Hauptliste);
    EXPECT_EQ(protokoll, (QStringList{"vorher", "nachher"}));

    // The next window of the class subscribes anew.
    Fenster::Instance();
    protokoll.clear();
    Aktualisierung::Melde(Anlass::Hauptliste);
    EXPECT_EQ(protokoll, (QStringList{"vorher", "nachher", "fenster"}));
}

// A subscriber may open or close windows: what it ends is not called any
// more, what it starts is called from the next broadcast on.
TEST_F(AktualisierungTest, SubscriptionsChangedDuringABroadcastTakeEffectAtOnce)
{
    Aktualisierung::Abo spaeter;
    Aktualisierung::Abo neu;
    const Aktualisierung::Abo erster = Aktualisierung::Abonniere(Anlass::Eintraege, [&] {
        protokoll << QStringLiteral("erster");
        spaeter = {};
        if (!neu.Aktiv())
            neu = Schreibe(Anlass::Eintraege, QStringLiteral("neu"));
    });
    spaeter = Schreibe(Anlass::Eintraege, QStringLiteral("spaeter"));

    Aktualisierung::Melde(Anlass::Eintraege);
    EXPECT_EQ(protokoll, (QStringList{"erster"}));
    protokoll.clear();
    Aktualisierung::Melde(Anlass::Eintraege);
    EXPECT_EQ(protokoll, (QStringList{"erster", "neu"}));
}

TEST_F(AktualisierungTest, AnErrorEndsTheBroadcastAndReachesTheRaiser)
{
    const Aktualisierung::Abo a = Schreibe(Anlass::Datenbank, QStringLiteral("a"));
    const Aktualisierung::Abo fehler = Aktualisierung::Abonniere(
        Anlass::Datenbank, [] { throw fw::DatabaseError(1, QStringLiteral("the list failed")); });
    const Aktualisierung::Abo b = Schreibe(Anlass::Datenbank, QStringLiteral("b"));

    EXPECT_THROW(Aktualisierung::Melde(Anlass::Datenbank), fw::DatabaseError);
    EXPECT_EQ(protokoll, QStringList{"a"});
}

// After stored work a subscriber's database error ends the broadcast and is
// told once, with its cause, as a refresh that failed after the work was
// stored: it never reaches the raiser, who would report it as the work's own
// failure. A damaged or busy file, and whatever is no database error (a
// forced quit's unwind), reach the raiser as from Melde.
TEST_F(AktualisierungTest, AfterStoredWorkARefreshsDatabaseErrorIsToldAndGoesNoFurther)
{
    using fw::DatabaseError;
    using fw::Engine;
    struct Fall {
        const char* name;
        std::function<void()> wirf;
        // What the cause holds; none when the error reaches the raiser.
        std::optional<QString> ursache;
    };
    const QString sql = QStringLiteral("select");
    const Fall faelle[] = {
        {"no room for a sort",
         [&] {
             throw DatabaseError(Engine::SQLite, fw::SQLiteFullCode, QStringLiteral("database or disk is full"), sql);
         },
         QStringLiteral("database or disk is full")},
        {"the server's limit of temporary files",
         [&] {
             throw DatabaseError(Engine::PostgreSQL, fw::PostgreSQLErrorCode,
                                 QStringLiteral("temporary file size exceeds temp_file_limit (16kB)"), sql,
                                 QStringLiteral("53400"));
         },
         QStringLiteral("temp_file_limit")},
        {"an I/O error of a temporary file",
         [&] {
             throw DatabaseError(Engine::SQLite, fw::SQLiteIoErrorCode, QStringLiteral("disk I/O error"), sql,
                                 QString(), QString(), EIO);
         },
         fw::SystemWords(EIO)},
        {"the connection lost",
         [&] {
             DatabaseError fehler(Engine::PostgreSQL, fw::PostgreSQLErrorCode,
                                  QStringLiteral("server closed the connection unexpectedly"), sql);
             fehler.MarkConnectionLost(false);
             throw fehler;
         },
         QStringLiteral("server closed the connection unexpectedly")},
        {"a damaged file",
         [&] { throw DatabaseError(Engine::SQLite, fw::SQLiteCorruptCode, QStringLiteral("malformed"), sql); },
         std::nullopt},
        {"a busy file", [&] { throw DatabaseError(Engine::SQLite, fw::SQLiteBusyCode, QStringLiteral("locked"), sql); },
         std::nullopt},
        {"a forced quit", [] { throw fw::QuitUnwind{}; }, std::nullopt},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        protokoll.clear();
        programm_.Seam().messages.clear();
        const Aktualisierung::Abo a = Schreibe(Anlass::Eintraege, QStringLiteral("a"));
        const Aktualisierung::Abo fehler = Aktualisierung::Abonniere(Anlass::Eintraege, f.wirf);
        const Aktualisierung::Abo b = Schreibe(Anlass::Eintraege, QStringLiteral("b"));
        bool weiter = false;
        try {
            Aktualisierung::MeldeGespeichert(Anlass::Eintraege);
        } catch (...) {
            weiter = true;
        }
        EXPECT_EQ(protokoll, QStringList{"a"});
        EXPECT_EQ(weiter, !f.ursache);
        if (!f.ursache) {
            EXPECT_EQ(programm_.Seam().messages, QStringList());
            continue;
        }
        ASSERT_EQ(programm_.Seam().messages.size(), 1);
        const QString& meldung = programm_.Seam().messages.first();
        EXPECT_TRUE(meldung.startsWith(Aktualisierung::ResGespeichertNichtAktuell() + QStringLiteral("\n\n")))
            << meldung.toStdString();
        EXPECT_TRUE(meldung.contains(*f.ursache)) << meldung.toStdString();
    }
}

} // namespace
