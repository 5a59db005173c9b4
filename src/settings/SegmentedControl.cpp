#include "settings/SegmentedControl.h"

#include "settings/SettingsStyle.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QToolButton>

namespace tesk {

namespace {

// Colours come from the palette, so the control follows a light or dark scheme.
const char* const segmentStyle = R"(
QToolButton {
    border: 1px solid palette(mid);
    background: palette(base);
    color: palette(text);
    padding: 2px 10px;
    min-height: 18px;
}
QToolButton:checked {
    background: palette(highlight);
    border-color: palette(highlight);
    color: palette(highlighted-text);
}
QToolButton:focus { border: 1px solid palette(highlight); }
QToolButton[segment="first"] { border-top-left-radius: 6px; border-bottom-left-radius: 6px; }
QToolButton[segment="last"] { border-top-right-radius: 6px; border-bottom-right-radius: 6px; }
QToolButton[segment="middle"], QToolButton[segment="first"] { border-right: none; }
QToolButton[segment="middle"]:focus, QToolButton[segment="first"]:focus {
    border-right: 1px solid palette(highlight);
}
)";

}  // namespace

SegmentedControl::SegmentedControl(const QStringList& labels, const QStringList& names,
                                   QWidget* parent)
    : QWidget(parent), group_(new QButtonGroup(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setStyleSheet(QString::fromLatin1(segmentStyle));
    for (int i = 0; i < labels.size(); ++i) {
        auto* button = new QToolButton;
        button->setText(labels[i]);
        button->setAccessibleName(i < names.size() ? names[i] : labels[i]);
        button->setCheckable(true);
        button->setFocusPolicy(Qt::StrongFocus);
        button->setFont(roundedFont(11, QFont::Medium));
        button->setCursor(Qt::PointingHandCursor);
        const char* position = i == 0 ? "first" : i == labels.size() - 1 ? "last" : "middle";
        button->setProperty("segment", QString::fromLatin1(position));
        group_->addButton(button, i);
        layout->addWidget(button);
    }
    group_->setExclusive(true);
    connect(group_, &QButtonGroup::idClicked, this, &SegmentedControl::chosen);
}

int SegmentedControl::current() const {
    return group_->checkedId();
}

void SegmentedControl::setCurrent(int index) {
    if (QAbstractButton* button = group_->button(index))
        button->setChecked(true);
}

QAbstractButton* SegmentedControl::segment(int index) const {
    return group_->button(index);
}

int SegmentedControl::count() const {
    return int(group_->buttons().size());
}

}  // namespace tesk
