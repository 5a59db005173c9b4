#pragma once

#include "settings/SettingsStyle.h"

class QCheckBox;

namespace tesk {

class PreferencesStore;

// "Use my region's number format": the switch of the preference, following
// it when it changes elsewhere (another pane, the preferences file).
class NumberFormatCard : public Card {
    Q_OBJECT
public:
    explicit NumberFormatCard(PreferencesStore& prefs, QWidget* parent = nullptr);

private:
    void follow();

    PreferencesStore& prefs_;
    QCheckBox* switch_ = nullptr;
};

}  // namespace tesk
