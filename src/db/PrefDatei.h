#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The binary preference file "^P (Pref.)": seven fields, big-endian, no
// header. Other installations and the shared-file semaphore read it, so its
// bytes stay exactly as they are:
//   database type  4-byte float
//   database path  one length byte, then the UTF-8 bytes
//   server name, host   length-prefixed texts
//   server port    4-byte float
//   user name, password length-prefixed texts
namespace PrefDatei {

struct Inhalt {
    qint64 typ = 0;
    QString pfad;
    QString name;
    QString host;
    qint64 port = 0;
    QString userName;
    QString password;
};

// The fields found in a file. A file that ends inside a field yields the
// fields before it; that field and all after it count as missing.
struct Gelesen {
    std::optional<qint64> typ;
    std::optional<QString> pfad;
    std::optional<QString> name;
    std::optional<QString> host;
    std::optional<qint64> port;
    std::optional<QString> userName;
    std::optional<QString> password;
};

// Longest text one length byte can announce.
constexpr int MaxTextBytes = 255;

enum class Feld { Keines, Pfad, Name, Host, UserName, Password };

// The file's bytes; empty and *zuLang set to the first text that does not
// fit its length byte (such a file would be misread by everyone).
QByteArray Kodiere(const Inhalt& inhalt, Feld* zuLang = nullptr);
Gelesen Dekodiere(const QByteArray& bytes);

// 4-byte big-endian float <-> whole number, truncated toward zero.
QByteArray FloatBytes(qint64 value);
qint64 FloatWert(const char* bigEndian4);

} // namespace PrefDatei
