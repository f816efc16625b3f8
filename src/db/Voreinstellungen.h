#pragma once

#include "platform/database/DatabaseError.h"

#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QString>

#include <array>
#include <optional>

namespace fw {
class Connection;
}

// The program's settings: the table Voreinstellung of the open database
// behind an in-memory buffer, the typed settings read and written through
// it, the window state, and the binary preference file that names the
// database. There is one instance, GlobaleDaten::VorEin. Nothing derives
// from it: tests fill the settings table instead.
class Voreinstellungen {
public:
    // The program's settings object at start-up: reads the preference file
    // and opens the database it names (the store edition its own file).
    // A refusal or the user's quit ends the start-up with fw::QuitUnwind.
    Voreinstellungen();
    // A settings object over the database that is already open, without
    // touching the preference file.
    struct OhnePrefDatei {};
    explicit Voreinstellungen(OhnePrefDatei);
    ~Voreinstellungen();

    Voreinstellungen(const Voreinstellungen&) = delete;
    Voreinstellungen& operator=(const Voreinstellungen&) = delete;

    // Preference file: written from the connection globals.
    void Speichern();

    // The local database file the start-up opens: the store edition's own,
    // or the file the preference file names when it names a local database;
    // empty otherwise. Read ahead of the opening, so that the start can lock
    // the file before anything touches it.
    static QString StartDatei();

    // Window state (rectangles per screen size, open flags, window values).
    void SetFensterInfo(const QString& name, qint64 left, qint64 top, qint64 width, qint64 height);
    bool GetFensterInfo(const QString& name, qint64& left, qint64& top, qint64& width, qint64& height);
    void SetOffen(const QString& name);
    void ResetOffen(const QString& name);
    bool IstOffen(const QString& name);
    bool GetFensterWert(const QString& name, qint64 nummer, QString& wert);
    void SetFensterWert(const QString& name, qint64 nummer, const QString& wert);

    // Typed settings.
    QString GetPapierformat();
    void SetPapierformat(const QString& setup);
    double GetLastUniqueID();
    // The error that kept the counter from being stored, as SpeichereFeld
    // gives it; none when it is stored.
    std::optional<fw::DatabaseError> SetLastUniqueID(double wert);
    void SetHilfePositionen(qint64 a, qint64 b, qint64 c, qint64 d);
    void GetHilfePositionen(qint64& a, qint64& b, qint64& c, qint64& d);
    QString GetSchriftArtBildschirm();
    void SetSchriftArtBildschirm(const QString& wert);
    qint64 GetSchriftGroesseBildschirm();
    void SetSchriftGroesseBildschirm(qint64 wert);
    QString GetSchriftArtDrucker();
    void SetSchriftArtDrucker(const QString& wert);
    qint64 GetSchriftGroesseDrucker();
    void SetSchriftGroesseDrucker(qint64 wert);
    void SetSchriftArtDialoge(const QString& wert);
    bool GetListHintergrund();
    void SetListHintergrund(bool wert);
    QColor GetListFarbe();
    void SetListFarbe(const QColor& wert);
    bool GetAutoSpeichern();
    void SetAutoSpeichern(bool wert);
    bool GetDruckenPDF();
    void SetDruckenPDF(bool wert);
    bool GetDruckenCUPS();
    void SetDruckenCUPS(bool wert);
    // The CUPS command templates; absent ones read as the standard ones
    // (a stored empty text stays empty).
    static QString StandardCUPSDrucken();
    static QString StandardCUPSLoeschen();
    QString GetCUPSDrucken();
    void SetCUPSDrucken(const QString& wert);
    QString GetCUPSLoeschen();
    void SetCUPSLoeschen(const QString& wert);
    QString GetKategorienName(qint64 ebene);
    void SetKategorienName(qint64 ebene, const QString& name);
    qint64 GetDatumFormat();
    void SetDatumFormat(qint64 wert);
    QString GetDatumTrenn();
    bool GetiOSSyncDirekt();
    void SetiOSSyncDirekt(bool wert);
    QString GetPort();
    void SetPort(const QString& wert);
    QString GetDruckerOS();
    void SetDruckerOS(const QString& wert);
    bool GetRechtschreibkorrektur();
    void SetRechtschreibkorrektur(bool wert);
    QDateTime GetLetztExportZeit();
    void SetLetztExportZeit(const QDateTime& zeit);
    qint64 GetLinuxDistribution();
    void SetLinuxDistribution(qint64 wert);
    bool GetLinuxDistributionEingestellt();

    // What the preferences window's OK stores together.
    struct Einstellungen {
        std::optional<QString> schriftArtBildschirm; // none: the stored one stays
        qint64 schriftGroesseBildschirm = 0;
        std::optional<QString> schriftArtDrucker; // none: the stored one stays
        qint64 schriftGroesseDrucker = 0;
        qint64 linuxDistribution = 1;
        bool listHintergrund = false;
        QColor listFarbe;
        bool rechtschreibkorrektur = false;
        bool iOSSyncDirekt = false;
        QString port;
        bool autoSpeichern = false;
        bool druckenCUPS = false;
        bool druckenPDF = false;
        qint64 datumFormat = 0;
        std::array<QString, 5> kategorienNamen; // levels 1 to 5
    };
    // Stores them all or none, as one unit of work: a setting refused half
    // way takes the ones before it back, and a COMMIT whose answer never came
    // is settled with the server. Work that did not end stored throws the
    // error that ended it (its CommitOutcomeUnknown() holds while the
    // settings may be stored), and the buffer then reads the table anew.
    // Stored again, the same settings change nothing more.
    void SpeichereEinstellungen(const Einstellungen& werte);

    // Empties the buffer; called after the database was switched, created or
    // imported, so that the new database's own settings are read.
    void ResetPuffer();

    // The buffer's key of a setting: the sub-key with at least three digits
    // (a minus sign before them when negative), then the name: 1 and "Port"
    // give 001Port.
    static QString PufferSchluessel(const QString& feld, qint64 nummer);

private:
    void OeffnePrefDatei();
    // Opening the database at start (VoreinstellungenOeffnen.cpp).
    void OeffneDB();
    void OeffneDBLokal();
    void OeffneDBPostgres();
    void OeffneDBStore();
    // The store edition's database file in the documents folder; empty when
    // there is no such folder.
    static QString StoreDatei();

    // The settings store. LadeFeld is true and sets the value when the
    // setting is present; false leaves the value empty.
    bool LadeFeld(const QString& feld, qint64 nummer, QString& wert);
    bool LadeFeld(const QString& feld, QString& wert);
    QString LadeText(const QString& feld, const QString& standard);
    bool LadeBool(const QString& feld, bool standard);
    qint64 LadeZahl(const QString& feld, qint64 standard);
    // Reads past the buffer: for values that another installation on the
    // same server may have changed meanwhile.
    bool LadeFeldAusTabelle(const QString& feld, qint64 nummer, QString& wert);
    // Writes the setting in a transaction of its own, or in the caller's.
    // The error of a write of its own that the database refused is logged
    // (a busy file told, with the program's end) and given back, the value
    // kept in the buffer for the run; a damaged file's error, and any error
    // inside the caller's transaction, is thrown. A server found out of reach
    // by an earlier write is not asked again: nothing is given back.
    std::optional<fw::DatabaseError> SpeichereFeld(const QString& feld, qint64 nummer, const QString& wert);
    std::optional<fw::DatabaseError> SpeichereFeld(const QString& feld, const QString& wert);
    bool PufferLese(const QString& feld, qint64 nummer, QString& wert) const;
    void PufferSchreibe(const QString& feld, qint64 nummer, const QString& wert);

    bool IsPapierformatOK(const QString& setup);
    QString ErgaenzeScreenSize();

    // Whether the server's settings table has its key on Feld and Nummer,
    // which a write in one statement needs; asked once per connection.
    bool MitSchluessel(fw::Connection& db);

    // Buffer key (sub-key with three digits, then the key) -> value as last
    // read or written, or the absence marker.
    QHash<QString, QString> VorEinPuffer;
    const fw::Connection* schluesselGeprueft_ = nullptr;
    bool mitSchluessel_ = false;
    // A setting written on its own found the server out of reach: until
    // other work has made the connection anew, the next ones do not try.
    bool serverFort_ = false;
};
