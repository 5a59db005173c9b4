#pragma once

#include "integrations/CustomAPIConfig.h"
#include "integrations/CustomAPIService.h"
#include "integrations/IntegrationsStore.h"

#include <QWidget>
#include <functional>
#include <optional>

class QBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;

namespace tesk {

class EndpointDrafts;
struct SettingsContext;

// The editor of one custom JSON endpoint: its name and address (or both
// from a pasted cURL command), its headers, a test call whose answer lists
// the values to pick, and the picked values as the lines shown on the
// wallpaper. Every edit is kept in the drafts at once, so that a closed
// window loses nothing; saving and deleting go through the store.
class CustomAPIEditor : public QWidget {
    Q_OBJECT
public:
    CustomAPIEditor(SettingsContext& context, IntegrationsStore& store,
                    const CustomAPIConfig& config, QWidget* parent = nullptr);

    const CustomAPIConfig& config() const { return config_; }
    // True until the store holds an endpoint with this id.
    bool isNew() const;
    // Shows the last fetch's error anew from the published results.
    void refreshLastFetch();

signals:
    // Saved or deleted: the editor has nothing more to do.
    void done();

private:
    void addCurlImport(QBoxLayout* layout);
    void addHeaders(QBoxLayout* layout);
    void addTestCall(QBoxLayout* layout);
    void addFields(QBoxLayout* layout);
    QWidget* buttons();
    void showHeaderRows();
    void showFieldRows();
    void showLeaves(const std::vector<JsonLeaf>& leaves);
    void importCurl();
    void runTest();
    void showTestResult(const TestCallResult& result);
    void addField(const QString& path);
    void save();
    void finishSave(bool wasNew);
    IntegrationsStore::Done whenStored(std::function<void()> then);
    void remove();
    void edited();
    void updateButtons();
    std::optional<QString> headersProblem() const;

    SettingsContext& context_;
    IntegrationsStore& store_;
    EndpointDrafts& drafts_;
    CustomAPIConfig config_;
    QLabel* title_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLineEdit* url_ = nullptr;
    QLabel* lastFetch_ = nullptr;
    QWidget* curlPanel_ = nullptr;
    QPlainTextEdit* curlText_ = nullptr;
    QLabel* curlError_ = nullptr;
    QWidget* headerRows_ = nullptr;
    QLabel* headerProblem_ = nullptr;
    QPushButton* test_ = nullptr;
    QLabel* testStatus_ = nullptr;
    QScrollArea* leavesScroll_ = nullptr;
    QWidget* leaves_ = nullptr;
    QWidget* fieldRows_ = nullptr;
    QLabel* problem_ = nullptr;
    QLabel* saveHint_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* delete_ = nullptr;
    bool testing_ = false;
    bool saving_ = false;
};

}  // namespace tesk
