#pragma once

#include "model/WidgetKind.h"

#include <QWidget>

namespace tesk {

class SegmentedControl;
struct SettingsContext;

// One widget: its symbol and title (with a note when it is shown but its
// data source is missing), the size picker while it is shown, and the
// placement picker. Each choice is written to the preferences at once.
class WidgetPlacementRow : public QWidget {
    Q_OBJECT
public:
    // `missingSource` is the note shown while the widget lacks its data
    // source; empty gives the one that sends the user to Integrations.
    WidgetPlacementRow(WidgetKind kind, SettingsContext& context, const QString& missingSource = {},
                       QWidget* parent = nullptr);

    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    WidgetKind kind_;
    SettingsContext& context_;
    QWidget* note_ = nullptr;
    SegmentedControl* size_ = nullptr;
    SegmentedControl* placement_ = nullptr;
};

}  // namespace tesk
