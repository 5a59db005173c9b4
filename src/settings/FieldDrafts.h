#pragma once

#include <QString>
#include <map>

class QWidget;

namespace tesk {

// What the user typed into the settings' text fields and has not applied
// yet (a countdown's name, a colour or an address half written, an account's
// key), keyed by each field's accessible name within the scopes of the
// widgets around it. The window is freed when it closes; these few strings
// are what it leaves behind, in memory only, so that nothing typed is lost.
class FieldDrafts {
public:
    // Names the fields under `widget` apart from fields of the same name
    // elsewhere (two panes with the same card, the editors of two accounts).
    static void setScope(QWidget& widget, const QString& scope);

    // Takes the drafts of the fields under `root`: a field changed by the user
    // is kept, a field left as it was (or applied, which resets it) is
    // forgotten. Fields not under `root` keep their earlier drafts.
    void takeFrom(const QWidget& root);
    // Puts the drafts of the fields under `root` back into them, and forgets
    // them here: from then on the fields hold them, and a field the user
    // leaves before the window closes takes its draft with it.
    void giveTo(QWidget& root);

    bool empty() const { return texts_.empty(); }

    // The fields under `editor` are left alone: it keeps its own drafts.
    static void keepOut(QWidget& editor);

private:
    std::map<QString, QString> texts_;
};

}  // namespace tesk
