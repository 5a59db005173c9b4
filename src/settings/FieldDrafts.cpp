#include "settings/FieldDrafts.h"

#include <QLineEdit>
#include <QWidget>

namespace tesk {

void FieldDrafts::takeFrom(const QWidget& root) {
    for (const QLineEdit* field : root.findChildren<QLineEdit*>()) {
        const QString name = field->accessibleName();
        if (name.isEmpty())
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
        if (draft == texts_.end())
            continue;
        field->setText(draft->second);
        field->setModified(true);
    }
}

}  // namespace tesk
