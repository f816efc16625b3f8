#pragma once

#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QString>

// The program's settings: the table Voreinstellung of the open database
// behind an in-memory buffer, the typed settings read and written through
// it, the window state, and the binary preference file that names the
// database. There is one instance, GlobaleDaten::VorEin.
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
    virtual ~Voreinstellungen();

    Voreinstellungen(const Voreinstellungen&) = delete;
    Voreinstellungen& operator=(const Voreinstellungen&) = delete;

    // Preference file: written from the connection globals.
    virtual void Speichern();

    // Window state (rectangles per screen size, open flags, window values).
    virtual void SetFensterInfo(const QString& name, qint64 left, qint64 top, qint64 width, qint64 height);
    virtual bool GetFensterInfo(const QString& name, qint64& left, qint64& top, qint64& width, qint64& height);
    virtual void SetOffen(const QString& name);
    virtual void ResetOffen(const QString& name);
    virtual bool IstOffen(const QString& name);
    virtual bool GetFensterWert(const QString& name, qint64 nummer, QString& wert);
    virtual void SetFensterWert(const QString& name, qint64 nummer, const QString& wert);

    // Typed settings.
    virtual QString GetPapierformat();
    virtual void SetPapierformat(const QString& setup);
    virtual double GetLastUniqueID();
    virtual void SetLastUniqueID(double wert);
    virtual void SetHilfePositionen(qint64 a, qint64 b, qint64 c, qint64 d);
    virtual void GetHilfePositionen(qint64& a, qint64& b, qint64& c, qint64& d);
    virtual QString GetSchriftArtBildschirm();
    virtual void SetSchriftArtBildschirm(const QString& wert);
    virtual qint64 GetSchriftGroesseBildschirm();
    virtual void SetSchriftGroesseBildschirm(qint64 wert);
    virtual QString GetSchriftArtDrucker();
    virtual void SetSchriftArtDrucker(const QString& wert);
    virtual qint64 GetSchriftGroesseDrucker();
    virtual void SetSchriftGroesseDrucker(qint64 wert);
    virtual void SetSchriftArtDialoge(const QString& wert);
    virtual bool GetListHintergrund();
    virtual void SetListHintergrund(bool wert);
    virtual QColor GetListFarbe();
    virtual void SetListFarbe(const QColor& wert);
    virtual bool GetAutoSpeichern();
    virtual void SetAutoSpeichern(bool wert);
    virtual bool GetDruckenPDF();
    virtual void SetDruckenPDF(bool wert);
    virtual bool GetDruckenCUPS();
    virtual void SetDruckenCUPS(bool wert);
    virtual QString GetCUPSDrucken();
    virtual void SetCUPSDrucken(const QString& wert);
    virtual QString GetCUPSLoeschen();
    virtual void SetCUPSLoeschen(const QString& wert);
    virtual QString GetKategorienName(qint64 ebene);
    virtual void SetKategorienName(qint64 ebene, const QString& name);
    virtual qint64 GetDatumFormat();
    virtual void SetDatumFormat(qint64 wert);
    virtual QString GetDatumTrenn();
    virtual bool GetiOSSyncDirekt();
    virtual void SetiOSSyncDirekt(bool wert);
    virtual QString GetPort();
    virtual void SetPort(const QString& wert);
    virtual QString GetDruckerOS();
    virtual void SetDruckerOS(const QString& wert);
    virtual bool GetRechtschreibkorrektur();
    virtual void SetRechtschreibkorrektur(bool wert);
    virtual QDateTime GetLetztExportZeit();
    virtual void SetLetztExportZeit(const QDateTime& zeit);
    virtual qint64 GetLinuxDistribution();
    virtual void SetLinuxDistribution(qint64 wert);
    virtual bool GetLinuxDistributionEingestellt();

    // Empties the buffer; called after the database was switched, created or
    // imported, so that the new database's own settings are read.
    virtual void ResetPuffer();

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
    void SpeichereFeld(const QString& feld, qint64 nummer, const QString& wert);
    void SpeichereFeld(const QString& feld, const QString& wert);
    bool PufferLese(const QString& feld, qint64 nummer, QString& wert) const;
    void PufferSchreibe(const QString& feld, qint64 nummer, const QString& wert);

    bool IsPapierformatOK(const QString& setup);
    QString ErgaenzeScreenSize();

    // Buffer key (sub-key with three digits, then the key) -> value as last
    // read or written, or the absence marker.
    QHash<QString, QString> VorEinPuffer;
};
