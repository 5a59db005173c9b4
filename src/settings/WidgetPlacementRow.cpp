#include "settings/WidgetPlacementRow.h"

#include "model/NotificationBus.h"
#include "preferences/PreferencesStore.h"
#include "settings/SegmentedControl.h"
#include "settings/SettingsContext.h"
#include "settings/SettingsStyle.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace tesk {

namespace {

QString connectionNote() {
    return QCoreApplication::translate("WidgetsPane",
                                       "Add this in Integrations to show it on your wallpaper.");
}

// Orange, darker on a light window so that small type stays readable.
QColor noteColor(const QPalette& palette) {
    const bool lightWindow = palette.color(QPalette::Window).lightnessF() > 0.5;
    QColor orange = lightWindow ? QColor(0xB8, 0x5A, 0x00) : QColor(0xF0, 0x8A, 0x24);
    orange.setAlphaF(0.9f);
    return orange;
}

}  // namespace

WidgetPlacementRow::WidgetPlacementRow(WidgetKind kind, SettingsContext& context,
                                       const QString& missingSource, QWidget* parent)
    : QWidget(parent), kind_(kind), context_(context) {
    setObjectName(QStringLiteral("widgetRow.") + rawValue(kind));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(8);

    const QColor text = palette().color(QPalette::WindowText);
    auto* symbol = new QLabel;
    symbol->setFixedWidth(22);
    symbol->setAlignment(Qt::AlignCenter);
    symbol->setPixmap(symbolIcon(icon(kind), text).pixmap(QSize(16, 16)));
    layout->addWidget(symbol, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* name = new QLabel(title(kind));
    name->setFont(roundedFont(13, QFont::Medium));
    texts->addWidget(name);
    note_ = new QWidget;
    auto* noteLayout = new QHBoxLayout(note_);
    noteLayout->setContentsMargins(0, 0, 0, 0);
    noteLayout->setSpacing(4);
    auto* noteSymbol = new QLabel;
    noteSymbol->setPixmap(
        symbolIcon(QStringLiteral("info.circle"), noteColor(palette())).pixmap(QSize(12, 12)));
    noteLayout->addWidget(noteSymbol);
    auto* noteText = new QLabel(missingSource.isEmpty() ? connectionNote() : missingSource);
    noteText->setObjectName(QStringLiteral("connectionNote"));
    noteText->setFont(roundedFont(10.5));
    QPalette notePalette = noteText->palette();
    notePalette.setColor(QPalette::WindowText, noteColor(notePalette));
    noteText->setPalette(notePalette);
    noteText->setWordWrap(true);
    noteLayout->addWidget(noteText, 1);
    texts->addWidget(note_);
    layout->addLayout(texts, 1);

    if (offersSizeChoice(kind)) {
        size_ = new SegmentedControl({QCoreApplication::translate("WidgetsPane", "S"),
                                      QCoreApplication::translate("WidgetsPane", "M"),
                                      QCoreApplication::translate("WidgetsPane", "L")},
                                     {QCoreApplication::translate("WidgetsPane", "Small"),
                                      QCoreApplication::translate("WidgetsPane", "Medium"),
                                      QCoreApplication::translate("WidgetsPane", "Large")});
        size_->setAccessibleName(title(kind) + QStringLiteral(" size"));
        size_->setToolTip(
            QCoreApplication::translate("WidgetsPane", "Display size: Small, Medium or Large"));
        connect(size_, &SegmentedControl::chosen, this, [this](int index) {
            context_.prefs.setSize(kind_, static_cast<WidgetSizeOption>(index));
        });
        layout->addWidget(size_, 0, Qt::AlignVCenter);
    }
    placement_ = new SegmentedControl({QCoreApplication::translate("WidgetsPane", "Hidden"),
                                       QCoreApplication::translate("WidgetsPane", "Shown")},
                                      {QCoreApplication::translate("WidgetsPane", "Hidden"),
                                       QCoreApplication::translate("WidgetsPane", "Shown")});
    placement_->setAccessibleName(title(kind));
    connect(placement_, &SegmentedControl::chosen, this, [this](int index) {
        context_.prefs.set(kind_, index == 1 ? WidgetPlacement::always : WidgetPlacement::off);
    });
    layout->addWidget(placement_, 0, Qt::AlignVCenter);

    connect(&context_.prefs, &PreferencesStore::changed, this, [this] { refresh(); });
    connect(&context_.bus, &NotificationBus::posted, this, [this](const QString& name) {
        if (name == notifications::integrationsChanged)
            refresh();
    });
    refresh();
}

void WidgetPlacementRow::refresh() {
    const bool shown = context_.prefs.placement(kind_) == WidgetPlacement::always;
    placement_->setCurrent(shown ? 1 : 0);
    if (size_) {
        size_->setCurrent(static_cast<int>(context_.prefs.size(kind_)));
        size_->setVisible(shown);
    }
    note_->setVisible(needsConnection(kind_, context_.prefs, context_.services.integrationFacts()));
}

void WidgetPlacementRow::paintEvent(QPaintEvent*) {
    fillRounded(this, 10, faintFill(palette()));
}

}  // namespace tesk
