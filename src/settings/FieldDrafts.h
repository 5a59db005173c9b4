#pragma once

#include <QString>
#include <map>

class QWidget;

namespace tesk {

// What the user typed into the settings' text fields and has not applied
// yet (a countdown's name, a colour or an address half written), keyed by each
// field's accessible name. The window is freed when it closes; these few
// strings are what it leaves behind, so that nothing typed is lost.
class FieldDrafts {
public:
    // Takes the drafts of the fields under `root`: a field changed by the user
    // is kept, a field left as it was (or applied, which resets it) is
    // forgotten. Fields not under `root` keep their earlier drafts.
    void takeFrom(const QWidget& root);
    // Puts the drafts of the fields under `root` back into them.
    void giveTo(QWidget& root) const;

    bool empty() const { return texts_.empty(); }

    // The fields under `editor` are left alone: it keeps its own drafts.
    static void keepOut(QWidget& editor);

private:
    std::map<QString, QString> texts_;
};

}  // namespace tesk
