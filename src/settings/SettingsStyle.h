#pragma once

// The settings' look, shared by every pane: the wallpaper's rounded type,
// pane headers, cards on a faint fill with rounded corners, and rows of a
// symbol, a title with its description, and a control.

#include <QFont>
#include <QFrame>
#include <QIcon>
#include <QString>

class QBoxLayout;
class QLabel;
class QWidget;

class QLineEdit;

namespace tesk {

// The rounded family at `points`, in `weight`.
QFont roundedFont(qreal points, QFont::Weight weight = QFont::Normal);

// `symbol` (a name of the wallpaper's icon table) drawn in `color`,
// crisp at every device pixel ratio.
QIcon symbolIcon(const QString& symbol, const QColor& color);
// A button inside the end of `field` that empties it, shown while it holds
// text (drawn from the symbol set rather than the style's bitmap, which
// would load every image format plugin to be read).
void addClearButton(QLineEdit* field);

// A label of secondary text: the window text at a lower opacity.
QLabel* secondaryLabel(const QString& text, qreal points, QFont::Weight weight = QFont::Light);

// Title (20 pt semibold) over subtitle (12 pt light), 3 pt apart.
QWidget* paneHeader(const QString& title, const QString& subtitle);

// Content padded 12 pt on a rounded rectangle (radius 12) filled with the
// window text colour at 4 % opacity.
class Card : public QFrame {
    Q_OBJECT
public:
    explicit Card(QWidget* parent = nullptr);
    // The card's content, top to bottom, 8 pt apart.
    QBoxLayout* content() const { return content_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QBoxLayout* content_;
};

// Fills `widget` with `color` in a rectangle with corners of `radius`; for
// paint events.
void fillRounded(QWidget* widget, qreal radius, const QColor& color);

// The window text colour at `alpha`: the faint fill of cards and rows.
QColor faintFill(const QPalette& palette, qreal alpha = 0.04);

// A row of the symbol in a 26 pt column, the title (13 pt medium) over the
// description (11 pt light, secondary), room, and `control` (may be null);
// 8 pt between the parts. The control takes the title as its accessible name.
QWidget* settingRow(const QString& symbol, const QString& title, const QString& description,
                    QWidget* control);

// A card holding one setting row.
Card* settingCard(const QString& symbol, const QString& title, const QString& description,
                  QWidget* control);

// A vertical stack of cards with 8 pt between them, as every pane is laid out.
QWidget* paneStack(QBoxLayout*& layout);

}  // namespace tesk
