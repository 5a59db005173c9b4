#include "settings/FieldDrafts.h"

#include <QLineEdit>
#include <QWidget>

namespace tesk {

namespace {

const char* const kOwnDrafts = "teskKeepsOwnDrafts";

bool isKeptOut(const QWidget* field) {
    for (const QWidget* w = field; w; w = w->parentWidget())
        if (w->property(kOwnDrafts).toBool())
            return true;
    return false;
}

}  // namespace

void FieldDrafts::keepOut(QWidget& editor) {
    editor.setProperty(kOwnDrafts, true);
}

void FieldDrafts::takeFrom(const QWidget& root) {
    for (const QLineEdit* field : root.findChildren<QLineEdit*>()) {
        const QString name = field->accessibleName();
        if (name.isEmpty() || isKeptOut(field))
            continue;
        if (field->isModified())
            texts_[name] = field->text();
        else
            texts_.erase(name);
    }
}

void FieldDrafts::giveTo(QWidget& root) const {
    for (QLineEdit* field : root.findChildren<QLineEdit*>()) {
        const auto draft = texts_.find(field->accessibleName());
        if (draft == texts_.end() || isKeptOut(field))
            continue;
        field->setText(draft->second);
        field->setModified(true);
    }
}

}  // namespace tesk
