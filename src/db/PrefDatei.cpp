/*
 * Encodes and decodes the preference file's seven fields. Numbers travel as 4-byte big-endian
 * floats, and texts as one length byte followed by UTF-8. Kodiere checks every text length before
 * writing anything. Dekodiere reads the fields in file order through Leser, which stops at the
 * first field the bytes cannot complete.
 */
#include "db/PrefDatei.h"

#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace PrefDatei {

QByteArray FloatBytes(qint64 value)
{
    // Going through float loses exactness above 2^24: 16777217 is stored as 16777216.
    const quint32 bits = qToBigEndian(std::bit_cast<quint32>(float(value)));
    return QByteArray(reinterpret_cast<const char*>(&bits), 4);
}

qint64 FloatWert(const char* bigEndian4)
{
    quint32 bits;
    std::memcpy(&bits, bigEndian4, 4);
    // The float is truncated toward zero, so 2.9 reads as 2 and -2.9 as -2.
    const double value = std::trunc(double(std::bit_cast<float>(qFromBigEndian(bits))));
    // A damaged file may hold anything; keep the result a plain number.
    if (!std::isfinite(value))
        return 0;
    // Values outside the 32-bit signed range are pinned to its ends.
    return qint64(std::clamp(value, -2147483648.0, 2147483647.0));
}

QByteArray Kodiere(const Inhalt& inhalt, Feld* zuLang)
{
    const std::pair<Feld, const QString*> texte[] = {
        {Feld::Pfad, &inhalt.pfad},         {Feld::Name, &inhalt.name},         {Feld::Host, &inhalt.host},
        {Feld::UserName, &inhalt.userName}, {Feld::Password, &inhalt.password},
    };
    // Texts are checked in the order pfad, name, host, userName, password; the first too long
    // yields empty output and is reported in zuLang.
    for (const auto& [feld, text] : texte) {
        if (text->toUtf8().size() > MaxTextBytes) {
            if (zuLang)
                *zuLang = feld;
            return {};
        }
    }
    if (zuLang)
        *zuLang = Feld::Keines;

    auto text = [](const QString& s) {
        const QByteArray utf8 = s.toUtf8();
        // The length is known to be at most 255 here, so it fits the one byte.
        return char(quint8(utf8.size())) + utf8;
    };
    QByteArray out;
    out += FloatBytes(inhalt.typ);
    out += text(inhalt.pfad);
    out += text(inhalt.name);
    out += text(inhalt.host);
    out += FloatBytes(inhalt.port);
    out += text(inhalt.userName);
    out += text(inhalt.password);
    return out;
}

namespace {
// Reads fields in sequence from the start of the bytes; after the first failed read every later
// read also fails, even where bytes remain.
class Leser {
public:
    explicit Leser(const QByteArray& bytes) : bytes_(bytes) {}

    std::optional<qint64> Zahl()
    {
        if (!ok_ || pos_ + 4 > bytes_.size())
            return Ende();
        const qint64 value = FloatWert(bytes_.constData() + pos_);
        pos_ += 4;
        return value;
    }

    std::optional<QString> Text()
    {
        if (!ok_ || pos_ + 1 > bytes_.size())
            return Ende();
        const int len = quint8(bytes_.at(pos_));
        // A length byte that promises more bytes than remain marks the text as cut off.
        if (pos_ + 1 + len > bytes_.size())
            return Ende();
        const QString value = QString::fromUtf8(bytes_.constData() + pos_ + 1, len);
        pos_ += 1 + len;
        return value;
    }

private:
    // Once a field is cut off, nothing after it can be trusted.
    std::nullopt_t Ende()
    {
        ok_ = false;
        return std::nullopt;
    }

    const QByteArray& bytes_;
    qsizetype pos_ = 0;
    bool ok_ = true;
};
} // namespace

// Bytes left after the password are ignored.
Gelesen Dekodiere(const QByteArray& bytes)
{
    Leser leser(bytes);
    Gelesen g;
    g.typ = leser.Zahl();
    g.pfad = leser.Text();
    g.name = leser.Text();
    g.host = leser.Text();
    g.port = leser.Zahl();
    g.userName = leser.Text();
    g.password = leser.Text();
    return g;
}

} // namespace PrefDatei
