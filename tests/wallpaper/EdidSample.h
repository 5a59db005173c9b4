#pragma once

#include <QByteArray>
#include <QString>

namespace tesk::test {

// An EDID base block as a monitor sends it: header, manufacturer, product,
// serial number, and a serial-number descriptor when `serialText` is given.
inline QByteArray edidSample(const char vendor[3], quint16 product, quint32 serial,
                             const QString& serialText = {}) {
    QByteArray edid(128, '\0');
    const char header[8] = {0,          char(0xff), char(0xff), char(0xff),
                            char(0xff), char(0xff), char(0xff), 0};
    edid.replace(0, 8, QByteArray(header, 8));
    const unsigned word = unsigned(vendor[0] - 'A' + 1) << 10 | unsigned(vendor[1] - 'A' + 1) << 5 |
                          unsigned(vendor[2] - 'A' + 1);
    edid[8] = char(word >> 8);
    edid[9] = char(word & 0xff);
    edid[10] = char(product & 0xff);
    edid[11] = char(product >> 8);
    for (int i = 0; i < 4; ++i)
        edid[12 + i] = char((serial >> (8 * i)) & 0xff);
    edid[18] = 1;
    edid[19] = 4;
    if (!serialText.isEmpty()) {
        const int start = 54;
        edid[start + 3] = char(0xff);
        QByteArray text = serialText.toLatin1().left(13);
        if (text.size() < 13)
            text += '\n';
        text = text.leftJustified(13, ' ');
        edid.replace(start + 5, 13, text);
    }
    int sum = 0;
    for (int i = 0; i < 127; ++i)
        sum += static_cast<unsigned char>(edid[i]);
    edid[127] = char((256 - sum % 256) % 256);
    return edid;
}

}  // namespace tesk::test
