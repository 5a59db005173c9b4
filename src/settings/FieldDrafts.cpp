/*
 * Saves and restores unapplied line-edit text across widget trees, keying each field by its
 * accessible name behind the scope properties of its ancestors. takeFrom records modified fields
 * and drops unmodified ones; giveTo writes the drafts back, marks them modified and removes them
 * from the map. Fields under a widget flagged by keepOut are skipped both ways.
 */
#include "settings/FieldDrafts.h"

#include <QLineEdit>
#include <QVariant>
#include <QWidget>

namespace tesk {

namespace {

constexpr char kScopeProperty[] = "tesk.draftScope";

// The field's accessible name after the scopes of the widgets around it.
QString draftKey(const QWidget& field) {
    QString key = field.accessibleName();
    // Walking outward prepends each scope, so the outermost comes first: outer "pane", inner
    // "card" and field "Name" give "pane␟card␟Name".
    for (const QWidget* around = field.parentWidget(); around; around = around->parentWidget()) {
        const QVariant scope = around->property(kScopeProperty);
        if (scope.isValid())
            key.prepend(scope.toString() + u'\x1f');
    }
    return key;
}

const char* const kOwnDrafts = "teskKeepsOwnDrafts";

bool isKeptOut(const QWidget* field) {
    for (const QWidget* w = field; w; w = w->parentWidget())
        if (w->property(kOwnDrafts).toBool())
            return true;
    return false;
}

}  // namespace

void FieldDrafts::setScope(QWidget& widget, const QString& scope) {
    widget.setProperty(kScopeProperty, scope);
}

void FieldDrafts::keepOut(QWidget& editor) {
    editor.setProperty(kOwnDrafts, true);
}

void FieldDrafts::takeFrom(const QWidget& root) {
    for (const QLineEdit* field : root.findChildren<QLineEdit*>()) {
        if (field->accessibleName().isEmpty() || isKeptOut(field))
            continue;
        if (field->isModified())
            texts_[draftKey(*field)] = field->text();
        else
            texts_.erase(draftKey(*field));
    }
}

void FieldDrafts::giveTo(QWidget& root) {
    for (QLineEdit* field : root.findChildren<QLineEdit*>()) {
        const auto draft = texts_.find(draftKey(*field));
        if (draft == texts_.end() || isKeptOut(field))
            continue;
        field->setText(draft->second);
        // Marked modified, the restored text is kept again by the next takeFrom if the user leaves
        // without applying it.
        field->setModified(true);
        texts_.erase(draft);
    }
}

}  // namespace tesk
