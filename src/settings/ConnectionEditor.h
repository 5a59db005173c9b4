#pragma once

#include "integrations/IntegrationConnection.h"
#include "settings/IntegrationCatalogue.h"

#include <QWidget>

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace tesk {

class IntegrationsStore;
struct SettingsContext;

// The editor of one account: its name, its key (written to the keyring by
// the store's worker, never shown), its public parameter and the display
// options of its provider. Typed keys stay in the field until the keyring
// has them, so a refused write loses nothing and stores nothing elsewhere.
class ConnectionEditor : public QWidget {
    Q_OBJECT
public:
    ConnectionEditor(SettingsContext& context, IntegrationsStore& store,
                     const IntegrationConnection& connection, QWidget* parent = nullptr);

    bool canSave() const;
    // Shows the connection's status line anew from the published records.
    void refreshStatus();

    // How the status line reads: a plain line, a passed check (with its
    // mark) or an error.
    enum class StatusLook { plain, passed, error };

signals:
    void removed(const QString& provider);

private:
    void addGitHubFields(QBoxLayout* layout);
    void addKeyAndParameter(QBoxLayout* layout);
    void addProviderOptions(QBoxLayout* layout);
    void addPlacement(QBoxLayout* layout);
    QWidget* buttons();
    QWidget* statusRow();
    void showStatus(const QString& text, StatusLook look);
    QWidget* link(const QString& text, const QString& address);
    void save();
    void finishSave(bool wasReady, const std::optional<QString>& keyringError);
    void placeWidgetOnFirstSave();
    void remove();
    void runTest();
    void showTestResult(const std::optional<QString>& error);
    bool canTest() const;
    void updateSaveButton();
    void showKeyState();
    std::optional<QString> parameterRefusal() const;
    QString typedKey() const;

    SettingsContext& context_;
    IntegrationsStore& store_;
    IntegrationConnection connection_;
    std::optional<ProviderMeta> meta_;
    QLineEdit* name_ = nullptr;
    QLineEdit* extra_ = nullptr;
    QLineEdit* key_ = nullptr;
    QWidget* statusRow_ = nullptr;
    QLabel* statusMark_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* problem_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* test_ = nullptr;
    bool testing_ = false;
    bool saving_ = false;
    bool savedFlash_ = false;
};

}  // namespace tesk
