#pragma once

#include "settings/SettingsStyle.h"

#include <vector>

class QAbstractButton;
class QColorDialog;
class QLabel;
class QLineEdit;
class QSlider;

namespace tesk {

class PreferencesStore;
class SegmentedControl;

// The wallpaper's background: a solid colour (a preset, one picked in a
// colour dialog, or one typed as #RRGGBB), the time of day, or transparent
// with the widgets' opacity.
class BackgroundCard : public Card {
    Q_OBJECT
public:
    explicit BackgroundCard(PreferencesStore& prefs, QWidget* parent = nullptr);

    // The description for each mode.
    static QString description(int modeIndex);
    // "35%": the whole percentage of an opacity.
    static QString opacityText(double dim);
    // The colour the custom well shows: the stored colour, or the default
    // dark blue when it has none or it does not parse.
    static QColor wellColor(const PreferencesStore& prefs);

    // Writes a chosen colour and switches to the solid mode.
    void chooseColor(const QColor& color);

private:
    void sync();
    void openColorDialog();
    void applyTypedHex();

    PreferencesStore& prefs_;
    SegmentedControl* modes_ = nullptr;
    QLabel* description_ = nullptr;
    QWidget* solidRow_ = nullptr;
    QWidget* transparentRow_ = nullptr;
    std::vector<std::pair<QString, QAbstractButton*>> swatches_;
    QAbstractButton* customButton_ = nullptr;
    QLineEdit* hexField_ = nullptr;
    QLabel* hexProblem_ = nullptr;
    QSlider* opacity_ = nullptr;
    QLabel* opacityLabel_ = nullptr;
    QColorDialog* dialog_ = nullptr;
};

}  // namespace tesk
