#pragma once

// What the Integrations pane knows of each provider: the themed groups of
// its catalogue, the texts of each provider's card and editor, and the
// one-line status of a connection from the published records.

#include "integrations/IntegrationConnection.h"
#include "model/WidgetKind.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

namespace tesk {

class AppState;

// The texts of the Integrations pane and its editors.
struct IntegrationsPaneText {
    Q_DECLARE_TR_FUNCTIONS(IntegrationsPane)
};
namespace framing {
struct NumberStyle;
}

struct IntegrationGroup {
    QString title;
    QString subtitle;
    QStringList ids;
    bool developer = false;
};
const std::vector<IntegrationGroup>& integrationGroups();

struct ProviderMeta {
    QString id;
    QString name;
    QString icon;
    QString blurb;
    QString subtitle;
    QString placeholder;
    QString extraLabel;  // empty when the provider takes no public parameter
    QString extraPlaceholder;
    bool extraOptional = false;
    bool keyless = false;
};
// The table entry of `id`; nothing for stripe, github, quote and unknown ids.
std::optional<ProviderMeta> providerMeta(const QString& id);

// Name, icon, blurb and editor subtitle of any card, including stripe,
// github and quote.
struct ProviderCard {
    QString name;
    QString icon;
    QString blurb;
    QString subtitle;
};
ProviderCard providerCard(const QString& id);
QString providerTitle(const QString& id);
// The key field's placeholder.
QString secretPlaceholder(const QString& id);
// The providers whose editor shows a key field.
bool takesKey(const QString& id);

// The provider's page where its keys are made; empty for those without.
QString tokenHelp(const QString& id);
// A link beside the public parameter: label and address; nothing when none.
std::optional<std::pair<QString, QString>> extraHelp(const QString& id);

// The wallpaper widget that shows a provider's figures: revenue for stripe,
// else the kind named like the provider; nothing for a provider without one.
std::optional<WidgetKind> providerWidgetKind(const QString& id);

struct ConnectionStatus {
    QString text;
    bool isError = false;
};
std::optional<ConnectionStatus> connectionStatus(const IntegrationConnection& connection,
                                                 const AppState& state,
                                                 const framing::NumberStyle& style);

}  // namespace tesk
