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

private:
    enum class View { catalogue, provider, connection, quote, custom };
    void rebuild();
    void refresh();
    QWidget* catalogue();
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
    ConnectionEditor* editor_ = nullptr;
    QUuid custom_;
    CustomAPIEditor* customEditor_ = nullptr;
};

// The pane on the context's integrations store; a note when there is none.
QWidget* makeIntegrationsPane(SettingsContext& context);

}  // namespace tesk
