#pragma once

#include "settings/SettingsTab.h"

#include <QWidget>
#include <functional>
#include <map>
#include <vector>

class QListWidget;
class QStackedWidget;

namespace tesk {

// The one settings window: a sidebar of panes (190 pt) beside the pane shown,
// scrolled, padded 22 pt. Closing hides it and tells `closed`; whoever owns
// it decides whether it stays for the next `present`.
class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    explicit SettingsWindow(QWidget* parent = nullptr);

    // Adds `pane` (owned from then on) as the pane of `tab`; tabs without a
    // pane are not listed.
    void addPane(SettingsTab tab, QWidget* pane);
    // Adds the pane of `tab`, made by `make` the first time it is shown: a
    // window opened on one pane does not pay for the others.
    void addPane(SettingsTab tab, std::function<QWidget*()> make);

    SettingsTab currentTab() const { return current_; }
    // The tabs that have a pane, in sidebar order.
    std::vector<SettingsTab> tabs() const;
    void showTab(SettingsTab tab);

    // Shows the window (or brings it back), 24 pt inside the right edge of
    // the available area of the screen it is on, vertically centred there
    // and never below it, raised and given the focus.
    void present();

    static constexpr int kSidebarWidth = 190;
    static constexpr QSize kMinimumSize{860, 560};
    static constexpr QSize kSize{880, 580};

signals:
    // The user chose another pane (not sent for the first one shown).
    void tabViewed(SettingsTab tab);
    // The window is about to be shown, anew or again.
    void aboutToShow();
    // The user closed the window (Esc, Ctrl+W or the window's close button).
    void closed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* makeSidebar();
    void onRowChanged(int row);

    QListWidget* list_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    void buildPane(SettingsTab tab);
    void showPage(SettingsTab tab);

    std::map<SettingsTab, int> pageOf_;
    std::map<SettingsTab, std::function<QWidget*()>> unbuilt_;
    SettingsTab current_ = SettingsTab::general;
};

// Where `window` goes in `available` (both in points): right edge 24 pt
// inside, vertically centred, its bottom never below the area's bottom.
QPoint settingsWindowPosition(const QSize& window, const QRect& available);

}  // namespace tesk
