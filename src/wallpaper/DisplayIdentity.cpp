/*
 * Turns raw display data into persistent identifiers. An EDID base block is parsed into vendor,
 * product, serial and serial text, formatted as a name, and hashed into a version-5 UUID. Wayland
 * descriptions take the same hashing path. Both sources meet in idsOfNamed, which makes the names
 * of identical monitors unique by adding the connector. DisplayIdentities caches the resulting
 * connector-to-id map read from X11 monitors and otherwise falls back to the screen's own name.
 */
#include "wallpaper/DisplayIdentity.h"

#include "platform/X11Desktop.h"

#include <QScreen>
#include <QStringList>
#include <QUuid>

#include <algorithm>

namespace tesk {

namespace {

constexpr int kEdidBlockSize = 128;
constexpr int kFirstDescriptor = 54;
constexpr int kDescriptorSize = 18;
constexpr unsigned char kSerialDescriptor = 0xff;

// The namespace of the name-based display UUIDs; fixed, so ids are stable.
const QUuid kDisplayNamespace(QStringLiteral("{3b95f21e-1822-4df3-9591-63038cffc7e4}"));

// Casting through unsigned char keeps bytes of 0x80 and above from sign-extending when they are
// shifted.
unsigned byteAt(const QByteArray& bytes, int index) {
    return static_cast<unsigned char>(bytes.at(index));
}

// The manufacturer word is big-endian and holds three 5-bit letters, from 1 for A to 26 for Z, so
// letters 4, 5 and 12 give DEL. Any field that is 0 or above 26 makes the whole EDID unusable.
std::optional<QString> vendorOf(const QByteArray& edid) {
    const unsigned word = byteAt(edid, 8) << 8 | byteAt(edid, 9);
    QString vendor;
    for (int shift : {10, 5, 0}) {
        const unsigned letter = (word >> shift) & 0x1f;
        if (letter < 1 || letter > 26)
            return std::nullopt;
        vendor += QChar(char16_t(u'A' + letter - 1));
    }
    return vendor;
}

// Takes the first of the four descriptors whose bytes 0 to 2 are zero and whose tag is
// kSerialDescriptor. Its text runs from byte 5 up to a newline or NUL, with unprintable bytes
// dropped. The furthest byte read is 54 + 3*18 + 17 = 125, inside the 128 bytes parseEdid
// requires.
QString serialTextOf(const QByteArray& edid) {
    for (int block = 0; block < 4; ++block) {
        const int start = kFirstDescriptor + block * kDescriptorSize;
        if (byteAt(edid, start) != 0 || byteAt(edid, start + 1) != 0 ||
            byteAt(edid, start + 2) != 0 || byteAt(edid, start + 3) != kSerialDescriptor) {
            continue;
        }
        QString text;
        for (int i = start + 5; i < start + kDescriptorSize; ++i) {
            const unsigned c = byteAt(edid, i);
            if (c == '\n' || c == 0)
                break;
            if (c >= 0x20 && c < 0x7f)
                text += QChar(char16_t(c));
        }
        return text.trimmed();
    }
    return {};
}

// Product is padded to four and serial to eight lowercase hex digits. Product 0x1a2 with serial 0
// gives DEL:01a2:00000000: followed by an empty serial text.
QString identityName(const EdidIdentity& identity) {
    return QStringLiteral("%1:%2:%3:%4")
        .arg(identity.vendor)
        .arg(identity.product, 4, 16, QLatin1Char('0'))
        .arg(identity.serial, 8, 16, QLatin1Char('0'))
        .arg(identity.serialText);
}

// The UUID is name-based, so the same name always gives the same identifier, across runs as well.
QString uuidText(const QString& name) {
    return QUuid::createUuidV5(kDisplayNamespace, name.toUtf8())
        .toString(QUuid::WithoutBraces)
        .toUpper();
}

}  // namespace

std::optional<EdidIdentity> parseEdid(const QByteArray& edid) {
    static const QByteArray header("\x00\xff\xff\xff\xff\xff\xff\x00", 8);
    if (edid.size() < kEdidBlockSize || !edid.startsWith(header))
        return std::nullopt;
    const auto vendor = vendorOf(edid);
    if (!vendor)
        return std::nullopt;
    EdidIdentity identity;
    identity.vendor = *vendor;
    // Product and serial are little-endian, unlike the vendor word.
    identity.product = quint16(byteAt(edid, 10) | byteAt(edid, 11) << 8);
    identity.serial = quint32(byteAt(edid, 12)) | quint32(byteAt(edid, 13)) << 8 |
                      quint32(byteAt(edid, 14)) << 16 | quint32(byteAt(edid, 15)) << 24;
    identity.serialText = serialTextOf(edid);
    return identity;
}

namespace {

struct NamedOutput {
    QString connector;
    std::optional<QString> identity;
};

// An identity seen more than once is hashed together with its connector, so two identical monitors
// on DP-1 and DP-2 hash as name:DP-1 and name:DP-2. An output without an identity keeps its bare
// connector, unhashed.
std::map<QString, QString> idsOfNamed(const std::vector<NamedOutput>& outputs) {
    std::map<QString, int> uses;
    for (const NamedOutput& output : outputs)
        if (output.identity)
            ++uses[*output.identity];
    std::map<QString, QString> ids;
    for (const NamedOutput& output : outputs) {
        if (!output.identity) {
            ids[output.connector] = output.connector;
            continue;
        }
        const QString& name = *output.identity;
        ids[output.connector] =
            uuidText(uses[name] > 1 ? name + QLatin1Char(':') + output.connector : name);
    }
    return ids;
}

// "Dell Inc. DELL U2415 7MT0167B2YNL (DP-1)" without the connector; nothing
// when the compositor knows no more than the connector.
std::optional<QString> describedIdentity(const WaylandDisplay& display) {
    QString text = display.description;
    const QString suffix = QStringLiteral(" (%1)").arg(display.connector);
    if (text.endsWith(suffix))
        text.chop(suffix.size());
    text = text.trimmed();
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // all_of is also true for an empty word list, so a blank description counts as unknown.
    const bool unknown = std::all_of(words.begin(), words.end(), [](const QString& word) {
        return word.compare(QLatin1String("Unknown"), Qt::CaseInsensitive) == 0;
    });
    if (unknown || text == display.connector)
        return std::nullopt;
    // The prefix marks the name as taken from a compositor description before it is hashed.
    return QStringLiteral("wayland:") + text;
}

}  // namespace

std::map<QString, QString> persistentIds(const std::vector<DisplayOutput>& outputs) {
    std::vector<NamedOutput> named;
    for (const DisplayOutput& output : outputs) {
        std::optional<QString> identity;
        if (const auto edid = parseEdid(output.edid))
            identity = identityName(*edid);
        named.push_back({output.connector, identity});
    }
    return idsOfNamed(named);
}

std::map<QString, QString> persistentWaylandIds(const std::vector<WaylandDisplay>& displays) {
    std::vector<NamedOutput> named;
    for (const WaylandDisplay& display : displays)
        named.push_back({display.connector, describedIdentity(display)});
    return idsOfNamed(named);
}

void DisplayIdentities::refresh() {
    // The map is cleared first, so without an open X11 display it stays empty and every screen
    // falls back to its own name.
    ids_.clear();
    if (!x11_ || !x11_->isOpen())
        return;
    std::vector<DisplayOutput> outputs;
    for (const X11Monitor& monitor : x11_->monitors())
        outputs.push_back({monitor.name, monitor.edid});
    ids_ = persistentIds(outputs);
}

std::optional<QString> DisplayIdentities::persistentId(const QScreen& screen) {
    const QString name = screen.name();
    // A name missing from the map triggers one refresh, which picks up displays added since the
    // last read. Without X11 that refresh returns at once.
    if (!ids_.contains(name))
        refresh();
    auto found = ids_.find(name);
    if (found != ids_.end())
        return found->second;
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

QString DisplayIdentities::screenIdentifier(const QScreen& screen) {
    return persistentId(screen).value_or(QStringLiteral("main"));
}

}  // namespace tesk
