#include "settings/SettingsStyle.h"

#include "wallpaper/Icons.h"
#include "wallpaper/WallpaperFonts.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QIconEngine>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tesk {

namespace {

QColor withAlpha(QColor color, qreal alpha) {
    color.setAlphaF(float(alpha));
    return color;
}

// Draws a symbol at the size asked for, when it is asked for: the icon keeps
// only what it has shown, and goes with the widget that holds it.
class SymbolIconEngine : public QIconEngine {
public:
    SymbolIconEngine(QString symbol, QColor color)
        : symbol_(std::move(symbol)), color_(std::move(color)) {}

    QIconEngine* clone() const override { return new SymbolIconEngine(symbol_, color_); }
    // The symbol's name, so that what a control shows can be told from outside.
    QString iconName() override { return symbol_; }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawPixmap(rect, scaledPixmap(rect.size(), mode, state, scale));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override {
        const int pixels = qMax(1, qRound(qMin(size.width(), size.height()) * scale));
        QColor color = color_;
        if (mode == QIcon::Disabled)
            color.setAlphaF(color.alphaF() * 0.4f);
        QPixmap pixmap =
            QPixmap::fromImage(library_.image(symbol_, pixels, IconWeight::regular, color));
        pixmap.setDevicePixelRatio(scale);
        return pixmap;
    }

private:
    QString symbol_;
    QColor color_;
    IconLibrary library_;
};

// Points as Qt Widgets lay them out (logical pixels).
int pt(qreal points) {
    return int(qRound(points));
}

}  // namespace

QFont roundedFont(qreal points, QFont::Weight weight) {
    loadWallpaperFonts();
    QFont font(QStringLiteral("Nunito"));
    font.setPointSizeF(points);
    font.setWeight(weight);
    return font;
}

QIcon symbolIcon(const QString& symbol, const QColor& color) {
    return QIcon(new SymbolIconEngine(symbol, color));
}

void addClearButton(QLineEdit* field) {
    const QColor color = withAlpha(field->palette().color(QPalette::Text), 0.5);
    QAction* clear = field->addAction(symbolIcon(QStringLiteral("xmark.circle"), color),
                                      QLineEdit::TrailingPosition);
    clear->setText(QCoreApplication::translate("SettingsStyle", "Clear"));
    clear->setVisible(!field->text().isEmpty());
    QObject::connect(field, &QLineEdit::textChanged, clear,
                     [clear](const QString& text) { clear->setVisible(!text.isEmpty()); });
    QObject::connect(clear, &QAction::triggered, field, [field] {
        field->clear();
        field->setModified(true);
        field->setFocus();
    });
}

QLabel* secondaryLabel(const QString& text, qreal points, QFont::Weight weight) {
    auto* label = new QLabel(text);
    label->setFont(roundedFont(points, weight));
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, withAlpha(palette.color(QPalette::WindowText), 0.62));
    label->setPalette(palette);
    return label;
}

QWidget* paneHeader(const QString& title, const QString& subtitle) {
    auto* header = new QWidget;
    auto* layout = new QVBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, pt(6));
    layout->setSpacing(pt(3));
    auto* titleLabel = new QLabel(title);
    titleLabel->setFont(roundedFont(20, QFont::DemiBold));
    titleLabel->setAccessibleName(title);
    layout->addWidget(titleLabel);
    layout->addWidget(secondaryLabel(subtitle, 12));
    return header;
}

Card::Card(QWidget* parent) : QFrame(parent) {
    content_ = new QVBoxLayout(this);
    content_->setContentsMargins(pt(12), pt(12), pt(12), pt(12));
    content_->setSpacing(pt(8));
}

void Card::paintEvent(QPaintEvent*) {
    fillRounded(this, 12, faintFill(palette()));
}

void fillRounded(QWidget* widget, qreal radius, const QColor& color) {
    QPainter painter(widget);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(widget->rect()), radius, radius);
    painter.fillPath(path, color);
}

QColor faintFill(const QPalette& palette, qreal alpha) {
    return withAlpha(palette.color(QPalette::WindowText), alpha);
}

QWidget* settingRow(const QString& symbol, const QString& title, const QString& description,
                    QWidget* control) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(pt(8));

    auto* icon = new QLabel;
    icon->setFixedWidth(pt(26));
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(symbolIcon(symbol, row->palette().color(QPalette::WindowText))
                        .pixmap(QSize(pt(18), pt(18))));
    layout->addWidget(icon, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(pt(2));
    auto* titleLabel = new QLabel(title);
    titleLabel->setFont(roundedFont(13, QFont::Medium));
    texts->addWidget(titleLabel);
    if (!description.isEmpty())
        texts->addWidget(secondaryLabel(description, 11));
    layout->addLayout(texts, 1);

    if (control) {
        control->setAccessibleName(title);
        if (!description.isEmpty())
            control->setAccessibleDescription(description);
        layout->addWidget(control, 0, Qt::AlignVCenter);
    }
    return row;
}

Card* settingCard(const QString& symbol, const QString& title, const QString& description,
                  QWidget* control) {
    auto* card = new Card;
    card->content()->addWidget(settingRow(symbol, title, description, control));
    return card;
}

QWidget* paneStack(QBoxLayout*& layout) {
    auto* pane = new QWidget;
    layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(pt(8));
    return pane;
}

}  // namespace tesk
