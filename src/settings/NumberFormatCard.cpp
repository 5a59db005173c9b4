#include "settings/NumberFormatCard.h"

#include "preferences/PreferencesStore.h"
#include "settings/SettingsControls.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QCoreApplication>

namespace tesk {

NumberFormatCard::NumberFormatCard(PreferencesStore& prefs, QWidget* parent)
    : Card(parent), prefs_(prefs) {
    switch_ = makeSwitch(prefs_.useSystemNumberFormat());
    content()->addWidget(settingRow(
        QStringLiteral("number"),
        QCoreApplication::translate("NumberFormatCard", "Use my region's number format"),
        QCoreApplication::translate("NumberFormatCard",
                                    "Off: US format everywhere (100,000 · 1,000,000). On: your "
                                    "system's locale (e.g. 1,00,000). Applies to all integration "
                                    "numbers."),
        switch_));
    connect(switch_, &QCheckBox::toggled, this,
            [this](bool on) { prefs_.setUseSystemNumberFormat(on); });
    connect(&prefs_, &PreferencesStore::changed, this, &NumberFormatCard::follow);
}

void NumberFormatCard::follow() {
    const QSignalBlocker blocker(switch_);
    switch_->setChecked(prefs_.useSystemNumberFormat());
}

}  // namespace tesk
