#include "settings/SettingsControls.h"

#include "settings/SettingsStyle.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace tesk {

QCheckBox* makeSwitch(bool checked) {
    auto* box = new QCheckBox;
    box->setChecked(checked);
    box->setFocusPolicy(Qt::StrongFocus);
    return box;
}

QWidget* indentedColumn() {
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(kRowIndent, 0, 0, 0);
    layout->setSpacing(4);
    return column;
}

QToolButton* removeButton(const QString& accessibleName) {
    auto* button = new QToolButton;
    button->setIcon(
        symbolIcon(QStringLiteral("xmark.circle"), button->palette().color(QPalette::WindowText)));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::StrongFocus);
    button->setAccessibleName(accessibleName);
    button->setToolTip(QStringLiteral("Remove"));
    return button;
}

QLabel* tagLabel(const QString& text) {
    auto* label = secondaryLabel(text, 10, QFont::Medium);
    label->setWordWrap(false);
    label->setContentsMargins(6, 1, 6, 1);
    label->setStyleSheet(QStringLiteral("border: 1px solid palette(mid); border-radius: 7px;"));
    return label;
}

void clearChildWidgets(QWidget* box) {
    for (QWidget* child : box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Later: the list may be rebuilt from a click on one of its own rows.
        child->hide();
        child->setParent(nullptr);
        child->deleteLater();
    }
}

QLabel* problemLabel() {
    auto* label = new QLabel;
    label->setFont(roundedFont(11));
    label->setWordWrap(true);
    QPalette palette = label->palette();
    // A red that reads on light and dark palettes alike.
    palette.setColor(QPalette::WindowText, QColor(0xE5, 0x48, 0x4D));
    label->setPalette(palette);
    label->setForegroundRole(QPalette::WindowText);
    label->setVisible(false);
    return label;
}

void showProblem(QLabel* label, const QString& problem) {
    label->setText(problem);
    label->setAccessibleName(problem);
    label->setVisible(!problem.isEmpty());
}

}  // namespace tesk
