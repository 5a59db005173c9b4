#pragma once

#include "preferences/PreferenceTypes.h"
#include "settings/SettingsContext.h"

#include <QAbstractButton>
#include <QColor>

namespace tesk {

class PetPortraitView;

// The name and description a pet kind is offered with.
QString petKindName(PetKind kind);
QString petKindDescription(PetKind kind);

// One kind to choose: its live portrait on a dark stage, its name and
// description. Only the chosen card's portrait moves.
class PetChoiceCard : public QAbstractButton {
    Q_OBJECT
public:
    PetChoiceCard(PetKind kind, const QColor& accent, QWidget* parent = nullptr);

    PetKind kind() const { return kind_; }
    PetPortraitView* portrait() const { return portrait_; }
    void setSelected(bool selected);
    void setAccent(const QColor& accent);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PetKind kind_;
    PetPortraitView* portrait_;
};

// The pet on or off, its kind, size, displays and desktops.
QWidget* makePetPane(SettingsContext& context);

}  // namespace tesk
