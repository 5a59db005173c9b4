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

SegmentedControl::SegmentedControl(const QStringList& labels, QWidget* parent)
    : QWidget(parent), group_(new QButtonGroup(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    group_->setExclusive(true);
    // The chosen segment in the theme's selection colours, the others plain.
    setStyleSheet(QStringLiteral(
        "QToolButton { border: 1px solid palette(mid); background: palette(button);"
        " color: palette(button-text); padding: 3px 6px; }"
        "QToolButton:checked { background: palette(highlight); color: palette(highlighted-text);"
        " border-color: palette(highlight); }"
        "QToolButton:focus { border-color: palette(highlight); }"));
    for (int i = 0; i < labels.size(); ++i) {
        auto* button = new QToolButton;
        button->setText(labels[i]);
        button->setAccessibleName(labels[i]);
        button->setCheckable(true);
        button->setFocusPolicy(Qt::StrongFocus);
        button->setFont(roundedFont(12, QFont::Medium));
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setMinimumHeight(24);
        group_->addButton(button, i);
        layout->addWidget(button);
    }
    connect(group_, &QButtonGroup::idClicked, this, [this](int id) { emit chosen(id); });
}

int SegmentedControl::current() const {
    return group_->checkedId();
}

void SegmentedControl::setCurrent(int index) {
    if (QAbstractButton* b = group_->button(index))
        b->setChecked(true);
}

QAbstractButton* SegmentedControl::button(int index) const {
    return group_->button(index);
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
