#pragma once

// Controls shared by the panes: switches, segmented pickers, and the line of
// text beside a field that says why its input was refused.

#include "settings/SegmentedControl.h"

#include <QCheckBox>
#include <QStringList>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;
class QLabel;
class QToolButton;

namespace tesk {

// A switch: a check box drawn as a sliding switch, without a text of its own
// (the row names it).
QCheckBox* makeSwitch(bool checked);

// Space before what stands under a row's title: its symbol's column and gap.
inline constexpr int kRowIndent = 34;

// A column for the entries under a row's title, indented to the title.
QWidget* indentedColumn();

// A flat button with a cross that removes an entry of a list.
QToolButton* removeButton(const QString& accessibleName);

// A small capsule tag such as "current" or "weekly".
QLabel* tagLabel(const QString& text);

// Removes the widgets a list was drawn with, before it is drawn anew.
void clearChildWidgets(QWidget* box);

// A small line of text in the theme's error colour, hidden while empty.
QLabel* problemLabel();
void showProblem(QLabel* label, const QString& problem);

}  // namespace tesk
