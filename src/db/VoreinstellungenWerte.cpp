// Typed settings of the settings object: each accessor knows its key, its
// encoding and the default it gives when the setting was never stored.

#include "db/Voreinstellungen.h"

#include "db/DBInterface.h"
#include "db/Festschreibung.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/Hilfsroutinen.h"
#include "foundation/Resourcen.h"
#include "foundation/WertText.h"
#include "platform/windows/Desktop.h"

#include <QLocale>

using WertText::AusBool;
using WertText::AusGanzzahl;

namespace {
// Keys that more than one accessor uses are named once here, so a getter and its setter cannot
// drift apart.
const QString KeyDruckerOS = QStringLiteral("DruckerOS");
const QString KeyPapierformat = QStringLiteral("Papierformat");
const QString KeyPapierformatPruef = QStringLiteral("PapierformatPruef");
const QString KeyDatumFormat = QStringLiteral("DatumFormat");
const QString KeyLinuxDistribution = QStringLiteral("LinuxDistribution");

// The code stored beside a page setup: the target system's code and "10".
QString DruckerOSKennung()
{
    // The code is the target system's number with "10" appended: a system number of 2 gives "210".
    // GetPapierformat compares this against the stored code.
    return QString::number(Hilfsroutinen::GetTargetOS()) + QStringLiteral("10");
}
} // namespace

// A stored setting by its encoding, or the default when it has no entry.
QString Voreinstellungen::LadeText(const QString& feld, const QString& standard)
{
    // LadeFeld reports whether the key has an entry. A stored empty string is therefore returned
    // as it is, and only a missing entry gives the default.
    QString w;
    return LadeFeld(feld, w) ? w : standard;
}

bool Voreinstellungen::LadeBool(const QString& feld, bool standard)
{
    QString w;
    // The stored text is decoded with WertText::Bool. The setters write it with AusBool.
    return LadeFeld(feld, w) ? WertText::Bool(w) : standard;
}

qint64 Voreinstellungen::LadeZahl(const QString& feld, qint64 standard)
{
    QString w;
    // Numbers are decoded with WertText::Ganzzahl. The setters write them with AusGanzzahl.
    return LadeFeld(feld, w) ? WertText::Ganzzahl(w) : standard;
}

QString Voreinstellungen::GetSchriftArtBildschirm()
{
    return LadeText(QStringLiteral("ListSchriftArtBildschirm"), QStringLiteral("System"));
}

void Voreinstellungen::SetSchriftArtBildschirm(const QString& wert)
{
    SpeichereFeld(QStringLiteral("ListSchriftArtBildschirm"), wert);
}

qint64 Voreinstellungen::GetSchriftGroesseBildschirm()
{
    // A missing screen size gives 0. A missing printer size gives 10 instead.
    return LadeZahl(QStringLiteral("ListSchriftGroesseBildschirm"), 0);
}

void Voreinstellungen::SetSchriftGroesseBildschirm(qint64 wert)
{
    SpeichereFeld(QStringLiteral("ListSchriftGroesseBildschirm"), AusGanzzahl(wert));
}

QString Voreinstellungen::GetSchriftArtDrucker()
{
    return LadeText(QStringLiteral("ListSchriftArtDrucker"), QStringLiteral("System"));
}

void Voreinstellungen::SetSchriftArtDrucker(const QString& wert)
{
    SpeichereFeld(QStringLiteral("ListSchriftArtDrucker"), wert);
}

qint64 Voreinstellungen::GetSchriftGroesseDrucker()
{
    return LadeZahl(QStringLiteral("ListSchriftGroesseDrucker"), 10);
}

void Voreinstellungen::SetSchriftGroesseDrucker(qint64 wert)
{
    SpeichereFeld(QStringLiteral("ListSchriftGroesseDrucker"), AusGanzzahl(wert));
}

void Voreinstellungen::SetSchriftArtDialoge(const QString& wert)
{
    SpeichereFeld(QStringLiteral("ListSchriftArtDialoge"), wert);
}

bool Voreinstellungen::GetListHintergrund()
{
    return LadeBool(QStringLiteral("ListHintergrund"), true);
}

void Voreinstellungen::SetListHintergrund(bool wert)
{
    SpeichereFeld(QStringLiteral("ListHintergrund"), AusBool(wert));
}

QColor Voreinstellungen::GetListFarbe()
{
    // Light and dark mode keep a colour each.
    const bool dunkel = fw::IsDarkMode();
    QString w;
    // Dark and light mode read separate keys. A colour stored in one mode leaves the other mode's
    // colour as it was.
    if (LadeFeld(dunkel ? QStringLiteral("ListFarbeDark") : QStringLiteral("ListFarbe"), w))
        return WertText::Farbe(w);
    // Each mode has its own default when its key was never stored.
    return dunkel ? QColor(52, 52, 52) : QColor(237, 243, 254);
}

void Voreinstellungen::SetListFarbe(const QColor& wert)
{
    // The key is chosen by the mode at the moment of saving, so the colour is stored for the mode
    // that is current then.
    SpeichereFeld(fw::IsDarkMode() ? QStringLiteral("ListFarbeDark") : QStringLiteral("ListFarbe"),
                  WertText::AusFarbe(wert));
}

bool Voreinstellungen::GetAutoSpeichern()
{
    return LadeBool(QStringLiteral("AutoSpeichern"), false);
}

void Voreinstellungen::SetAutoSpeichern(bool wert)
{
    SpeichereFeld(QStringLiteral("AutoSpeichern"), AusBool(wert));
}

bool Voreinstellungen::GetDruckenPDF()
{
    return LadeBool(QStringLiteral("DruckenPDF"), false);
}

void Voreinstellungen::SetDruckenPDF(bool wert)
{
    SpeichereFeld(QStringLiteral("DruckenPDF"), AusBool(wert));
}

bool Voreinstellungen::GetDruckenCUPS()
{
    return LadeBool(QStringLiteral("DruckenCUPS"), false);
}

void Voreinstellungen::SetDruckenCUPS(bool wert)
{
    SpeichereFeld(QStringLiteral("DruckenCUPS"), AusBool(wert));
}

QString Voreinstellungen::StandardCUPSDrucken()
{
    // ^1 and ^2 are placeholders in the command. ^1 fills the media option and ^2 stands last.
    return QStringLiteral("lpr -o media=^1 ^2");
}

QString Voreinstellungen::StandardCUPSLoeschen()
{
    return QStringLiteral("rm ^1");
}

QString Voreinstellungen::GetCUPSDrucken()
{
    // Without a stored command, the built-in default from StandardCUPSDrucken is used.
    return LadeText(QStringLiteral("CUPSDrucken"), StandardCUPSDrucken());
}

void Voreinstellungen::SetCUPSDrucken(const QString& wert)
{
    SpeichereFeld(QStringLiteral("CUPSDrucken"), wert);
}

QString Voreinstellungen::GetCUPSLoeschen()
{
    return LadeText(QStringLiteral("CUPSLoeschen"), StandardCUPSLoeschen());
}

void Voreinstellungen::SetCUPSLoeschen(const QString& wert)
{
    SpeichereFeld(QStringLiteral("CUPSLoeschen"), wert);
}

QString Voreinstellungen::GetDruckerOS()
{
    QString w;
    // The found flag is ignored and no default is given. The result is whatever is in w after
    // LadeFeld.
    LadeFeld(KeyDruckerOS, w);
    return w;
}

void Voreinstellungen::SetDruckerOS(const QString& wert)
{
    SpeichereFeld(KeyDruckerOS, wert);
}

bool Voreinstellungen::IsPapierformatOK(const QString& setup)
{
    QString w;
    // With no stored check value, any setup passes.
    if (!LadeFeld(KeyPapierformatPruef, w))
        return true;
    // The check is the setup's length in UTF-8 bytes. Example: a setup stored with 120 bytes
    // stores "120", so a loaded setup of 119 bytes is refused.
    return setup.toUtf8().size() == WertText::Ganzzahl(w);
}

QString Voreinstellungen::GetPapierformat()
{
    // Shift held: start from the platform's default page setup.
    if (fw::ShiftKeyDown())
        return QString();
    // A page setup stored by a build for another system is never used.
    if (GetDruckerOS() != DruckerOSKennung())
        return QString();
    QString w;
    // A setup is used only when both its entry exists and its length check matches.
    if (LadeFeld(KeyPapierformat, w) && IsPapierformatOK(w))
        return w;
    return QString();
}

void Voreinstellungen::SetPapierformat(const QString& setup)
{
    // The setup, its byte length and the system code are stored together. GetPapierformat needs
    // all three to agree before it returns the setup.
    SpeichereFeld(KeyPapierformat, setup);
    SpeichereFeld(KeyPapierformatPruef, AusGanzzahl(setup.toUtf8().size()));
    SetDruckerOS(DruckerOSKennung());
}

QString Voreinstellungen::GetKategorienName(qint64 ebene)
{
    QString w;
    if (LadeFeld(QStringLiteral("KategorienName"), ebene, w))
        return w;
    // Without a stored name, a level gets the resource word followed by its number: level 2 gives
    // ResKategorie() followed by "2".
    return Resourcen::ResKategorie() + QString::number(ebene);
}

void Voreinstellungen::SetKategorienName(qint64 ebene, const QString& name)
{
    SpeichereFeld(QStringLiteral("KategorienName"), ebene, name);
}

qint64 Voreinstellungen::GetDatumFormat()
{
    QString w;
    if (LadeFeld(KeyDatumFormat, w))
        return WertText::Ganzzahl(w);

    // Derived once per database from how the user's locale writes
    // 10 November 2009 in its short style: day first with "." or "/", or
    // anything else (month first, year first).
    const QString kurz = QLocale().toString(QDate(2009, 11, 10), QLocale::ShortFormat);
    QString format = QStringLiteral("2");
    // The locale decides the format. Example: "10.11.09" gives "10" then "." and so 0.
    // "10/11/2009" gives 1. "11/10/09" starts with "11" and stays 2.
    if (kurz.left(2) == QLatin1String("10")) {
        if (kurz.mid(2, 1) == QLatin1String("."))
            format = QStringLiteral("0");
        else if (kurz.mid(2, 1) == QLatin1String("/"))
            format = QStringLiteral("1");
    }
    // The derived format is stored, so later calls read the entry and skip the derivation.
    SpeichereFeld(KeyDatumFormat, format);
    return WertText::Ganzzahl(format);
}

void Voreinstellungen::SetDatumFormat(qint64 wert)
{
    SpeichereFeld(KeyDatumFormat, AusGanzzahl(wert));
}

QString Voreinstellungen::GetDatumTrenn()
{
    // Format 0 uses ".", while formats 1 to 3 use "/". Any other stored number gives an empty
    // separator.
    switch (GetDatumFormat()) {
    case 0:
        return QStringLiteral(".");
    case 1:
    case 2:
    case 3:
        return QStringLiteral("/");
    default:
        return QString();
    }
}

bool Voreinstellungen::GetiOSSyncDirekt()
{
    return LadeBool(QStringLiteral("iOSSyncDirekt"), false);
}

void Voreinstellungen::SetiOSSyncDirekt(bool wert)
{
    SpeichereFeld(QStringLiteral("iOSSyncDirekt"), AusBool(wert));
}

QString Voreinstellungen::GetPort()
{
    return LadeText(QStringLiteral("Port"), QStringLiteral("8080"));
}

void Voreinstellungen::SetPort(const QString& wert)
{
    SpeichereFeld(QStringLiteral("Port"), wert);
}

bool Voreinstellungen::GetRechtschreibkorrektur()
{
    return LadeBool(QStringLiteral("Rechtschreibkorrektur"), true);
}

void Voreinstellungen::SetRechtschreibkorrektur(bool wert)
{
    SpeichereFeld(QStringLiteral("Rechtschreibkorrektur"), AusBool(wert));
}

QDateTime Voreinstellungen::GetLetztExportZeit()
{
    // A time that is not yet past (the clock was set back) counts as never.
    QString w;
    if (LadeFeld(QStringLiteral("LetztExportZeit"), w)) {
        // The time is stored as whole seconds since the epoch.
        const QDateTime zeit = QDateTime::fromSecsSinceEpoch(WertText::Ganzzahl(w));
        // Only a time earlier than GetDatumHeute is returned. Anything else gives the invalid
        // date, the same as no entry.
        if (zeit < Hilfsroutinen::GetDatumHeute())
            return zeit;
    }
    return Hilfsroutinen::GetDatumUngueltig();
}

void Voreinstellungen::SetLetztExportZeit(const QDateTime& zeit)
{
    // Any part of a second is lost here.
    SpeichereFeld(QStringLiteral("LetztExportZeit"), AusGanzzahl(zeit.toSecsSinceEpoch()));
}

qint64 Voreinstellungen::GetLinuxDistribution()
{
    // Without an entry the distribution is 1.
    return LadeZahl(KeyLinuxDistribution, 1);
}

void Voreinstellungen::SetLinuxDistribution(qint64 wert)
{
    SpeichereFeld(KeyLinuxDistribution, AusGanzzahl(wert));
}

bool Voreinstellungen::GetLinuxDistributionEingestellt()
{
    QString w;
    // This getter reports only whether an entry exists. GetLinuxDistribution cannot tell a stored
    // 1 from its default of 1.
    return LadeFeld(KeyLinuxDistribution, w);
}

double Voreinstellungen::GetLastUniqueID()
{
    // On a server another installation may have taken IDs since this one
    // last stored the counter: read it from the table every time.
    QString w;
    // On a server the value comes from LadeFeldAusTabelle at index 1. A local database uses
    // LadeFeld.
    const bool vorhanden = GlobaleDaten::IstServerDB() ? LadeFeldAusTabelle(QStringLiteral("LastUniqueID"), 1, w)
                                                       : LadeFeld(QStringLiteral("LastUniqueID"), w);
    // A missing counter reads as 0.
    return vorhanden ? WertText::Zahl(w) : 0;
}

std::optional<fw::DatabaseError> Voreinstellungen::SetLastUniqueID(double wert)
{
    // Unlike the other setters, this one passes on the error that SpeichereFeld returns.
    return SpeichereFeld(QStringLiteral("LastUniqueID"), WertText::AusZahl(wert));
}

void Voreinstellungen::SetHilfePositionen(qint64 a, qint64 b, qint64 c, qint64 d)
{
    const qint64 werte[] = {a, b, c, d};
    // The four values go to indices 1 to 4 of the same key: a at 1 through d at 4.
    for (int i = 0; i < 4; ++i)
        SpeichereFeld(QStringLiteral("UHelpFenster"), i + 1, AusGanzzahl(werte[i]));
}

void Voreinstellungen::GetHilfePositionen(qint64& a, qint64& b, qint64& c, qint64& d)
{
    qint64* ziele[] = {&a, &b, &c, &d};
    // These defaults apply per index: 600 for a, 350 for b, 80 for c and 50 for d. Each one is
    // used only when its own index has no entry.
    const qint64 standard[] = {600, 350, 80, 50};
    for (int i = 0; i < 4; ++i) {
        QString w;
        *ziele[i] = LadeFeld(QStringLiteral("UHelpFenster"), i + 1, w) ? WertText::Ganzzahl(w) : standard[i];
    }
}

void Voreinstellungen::SpeichereEinstellungen(const Einstellungen& werte)
{
    Festschreibung::Ausgang ausgang;
    try {
        // All setters run inside one Arbeitseinheit, so the settings are stored together or the
        // outcome is reported in ausgang.
        ausgang = Festschreibung::Arbeitseinheit(DBInterface::Datenbank(), [&] {
            // A font name that is absent leaves the stored one unchanged. A size is always
            // written.
            if (werte.schriftArtBildschirm)
                SetSchriftArtBildschirm(*werte.schriftArtBildschirm);
            SetSchriftGroesseBildschirm(werte.schriftGroesseBildschirm);
            if (werte.schriftArtDrucker)
                SetSchriftArtDrucker(*werte.schriftArtDrucker);
            SetSchriftGroesseDrucker(werte.schriftGroesseDrucker);
            SetLinuxDistribution(werte.linuxDistribution);
            SetListHintergrund(werte.listHintergrund);
            SetListFarbe(werte.listFarbe);
            SetRechtschreibkorrektur(werte.rechtschreibkorrektur);
            SetiOSSyncDirekt(werte.iOSSyncDirekt);
            SetPort(werte.port);
            SetAutoSpeichern(werte.autoSpeichern);
            SetDruckenCUPS(werte.druckenCUPS);
            SetDruckenPDF(werte.druckenPDF);
            SetDatumFormat(werte.datumFormat);
            // Levels count from 1 while the vector counts from 0. Three names are written to
            // levels 1, 2 and 3 from indices 0, 1 and 2. Levels beyond the vector's size keep
            // their stored names.
            for (qint64 ebene = 1; ebene <= qint64(werte.kategorienNamen.size()); ++ebene)
                SetKategorienName(ebene, werte.kategorienNamen[std::size_t(ebene - 1)]);
        });
    } catch (...) {
        // Not a database's refusal (a forced quit's unwind): nothing is
        // stored, and the buffer must not hold what the table lost.
        ResetPuffer();
        // Any exception leaves with the buffer reset, so the buffer never holds values that were
        // not stored.
        throw;
    }
    if (ausgang.stand != Festschreibung::Stand::Gespeichert) {
        // The buffer holds what was written before the refusal; the table
        // has it no more, or may not.
        ResetPuffer();
        // Any outcome other than Gespeichert throws the database error that Festschreibung
        // reported, after the buffer has been reset.
        throw *ausgang.fehler;
    }
}
