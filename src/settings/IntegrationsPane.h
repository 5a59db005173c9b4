#pragma once

#include <QString>
#include <QUuid>
#include <QWidget>
#include <functional>
#include <vector>

class QBoxLayout;

namespace tesk {

class ConnectionEditor;
class CustomAPIEditor;
class IntegrationsStore;
struct SettingsContext;

// Integrations: the catalogue of providers in their themed groups, each
// provider's accounts with a status line from the published records, the
// account editor and the daily quote's switch.
class IntegrationsPane : public QWidget {
    Q_OBJECT
public:
    IntegrationsPane(SettingsContext& context, IntegrationsStore& store, QWidget* parent = nullptr);

    void showCatalogue();
    void showProvider(const QString& provider);
    void showConnection(const QUuid& id);
    void showQuote();
    // The editor of the custom endpoint `id`, or of a new one.
    void showCustomAPI(const QUuid& id);
    void showNewCustomAPI();

    enum class View { catalogue, provider, connection, quote, custom };
    // What the pane shows; the settings window's owner keeps it while the
    // window is closed, so that it reopens where the user was.
    struct Selection {
        View view = View::catalogue;
        QString provider;
        QUuid connection;
        QUuid custom;
    };
    Selection selection() const;
    void select(const Selection& selection);

private:
    void rebuild();
    void refresh();
    QWidget* catalogue();
    void fillGroups();
    QWidget* eventsSection();
    QWidget* providerCardButton(const QString& id);
    QWidget* accountList();
    QWidget* connectionEditor();
    QWidget* quoteEditor();
    void addCustomCards(std::vector<QWidget*>& cards);
    QWidget* customEditor();
    // A page of the pane under a control that goes `back`, named `text`.
    QWidget* pageWithBack(QBoxLayout*& layout, const QString& text,
                          const std::function<void()>& back);

    SettingsContext& context_;
    IntegrationsStore& store_;
    View view_ = View::catalogue;
    QString provider_;
    QUuid connection_;
    QWidget* content_ = nullptr;
    // The catalogue's provider groups, refilled when the connections change
    // while the cards around them keep what is typed in them.
    QWidget* groups_ = nullptr;
    ConnectionEditor* editor_ = nullptr;
    QUuid custom_;
    CustomAPIEditor* customEditor_ = nullptr;
};

// The pane on the context's integrations store; a note when there is none.
QWidget* makeIntegrationsPane(SettingsContext& context);

}  // namespace tesk
