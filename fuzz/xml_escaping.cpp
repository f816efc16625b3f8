// libFuzzer target for the exchange-text escaping: any text is accepted, the
// writer's output holds only characters from 32 to 128, the reader never
// fails, the output without line breaks stands in an element, and an element name made of any heading is a valid XML
// name.
#include "foundation/StringUtils.h"

#include <QXmlStreamReader>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const bool umbrueche = data[0] & 1;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1));
    const QString aus = StringUtils::ConvertToXML(text, umbrueche);
    for (const QChar c : aus)
        if (c.unicode() < 32 || c.unicode() > 128)
            abort();
    (void)StringUtils::ConvertFromXML(text);
    (void)StringUtils::ConvertFromXML(aus);
    // With line breaks the output holds raw "<br>" markup, which is HTML's.
    const QString name = StringUtils::XMLElementName(text);
    QXmlStreamReader leser(QStringLiteral("<%1>%2</%1>").arg(name, umbrueche ? QString() : aus));
    while (!leser.atEnd())
        leser.readNext();
    if (leser.hasError())
        abort();
    return 0;
}
