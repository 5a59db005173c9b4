#pragma once

#include <QByteArray>
#include <QString>
#include <map>
#include <optional>
#include <vector>

class QScreen;

namespace tesk {

class X11Desktop;

// What a display's EDID says about it.
struct EdidIdentity {
    QString vendor;  // the three-letter manufacturer id, such as "DEL"
    quint16 product = 0;
    quint32 serial = 0;
    QString serialText;  // the serial-number descriptor, when there is one

    friend bool operator==(const EdidIdentity&, const EdidIdentity&) = default;
};

// Nothing when the bytes are no EDID base block.
std::optional<EdidIdentity> parseEdid(const QByteArray& edid);

struct DisplayOutput {
    QString connector;
    QByteArray edid;
};

// Each display's persistent identifier, by connector: a name-based UUID of
// its EDID identity, upper case 8-4-4-4-12, so that it survives another
// port or order; without a readable EDID, the connector's name. Identical
// monitors (one identity twice) get their connector into the name as well,
// so that no two displays share an identifier.
std::map<QString, QString> persistentIds(const std::vector<DisplayOutput>& outputs);

// A display as a Wayland compositor describes it (xdg-output).
struct WaylandDisplay {
    QString connector;
    QString description;
};

// The same for a Wayland compositor, which tells no EDID: a name-based UUID
// of the maker, model and serial in its description; the connector where it
// knows none.
std::map<QString, QString> persistentWaylandIds(const std::vector<WaylandDisplay>& displays);

// The identifiers of the screens Qt reports, read from RandR.
class DisplayIdentities {
public:
    // Without X11 (null or closed) a screen goes by its name.
    explicit DisplayIdentities(X11Desktop* x11) : x11_(x11) {}

    // Reads the displays again (after a display change).
    void refresh();

    // Nothing only for a screen without a name.
    std::optional<QString> persistentId(const QScreen& screen);

    // What tells that the set of displays changed: the persistent id, or
    // "main" for a screen that has none.
    QString screenIdentifier(const QScreen& screen);

private:
    X11Desktop* x11_;
    std::map<QString, QString> ids_;
};

}  // namespace tesk
