#pragma once

#include <QStringList>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;

namespace tesk {

// A row of joined buttons of which exactly one is chosen ("Hidden" | "Shown").
// Each segment is reachable by Tab and carries its own accessible name.
class SegmentedControl : public QWidget {
    Q_OBJECT
public:
    // `labels` are shown; `names` (same length) are the segments' accessible
    // names, for labels too short to be read out ("S" is "Small").
    SegmentedControl(const QStringList& labels, const QStringList& names,
                     QWidget* parent = nullptr);

    int current() const;
    // Shows `index` as chosen without announcing it.
    void setCurrent(int index);
    QAbstractButton* segment(int index) const;
    int count() const;

signals:
    // The user chose `index`.
    void chosen(int index);

private:
    QButtonGroup* group_;
};

}  // namespace tesk
