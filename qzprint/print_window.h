// The qzprint window: the printer pop-up, the dialog's own page (copies, collate, two-sided,
// pages per sheet, paper size and the PPD options no pane claims), the panes of the plug-in
// bundles with a summary, and Print, Cancel, Help and "Save as defaults".
//
// Changing the printer fetches its PPD from CUPS, recreates the host and offers the panes
// again; the dialog's own values stay. Every PPD choice made here goes through the host's rule
// (willChangePPDOptionKeyValue): a refused one is put back and its reason shown.
//
// Widgets carry object names for tests: "printer", "panes", "pages", "copies", "collate",
// "sides", "numberUp", "paperSize", "customWidth", "customHeight", "customUnit" (the custom
// paper size, shown when the PPD allows one and "Custom" is chosen), "ppd:<keyword>" for each
// generic option, "summary", "notices", "status", and the buttons "print", "cancel", "help",
// "saveDefaults".
#pragma once

#include <dialog_host.h>
#include <job_options.h>

#include "cups_printing.h"

#include <QDialog>
#include <QList>
#include <QLocale>
#include <QPointer>
#include <QString>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFormLayout;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTreeWidget;
class QVBoxLayout;
class QWidget;

namespace qz::qzprint {

struct Document {
    std::filesystem::path file;
    std::string title;
};

struct PrintWindowSetup {
    std::vector<Document> documents;
    std::string queue;                              // -P; empty: default, then last used
    std::vector<std::filesystem::path> pluginPaths; // folders of bundles, or bundle folders
};

// The plug-in folders: QZ_PLUGIN_PATH (colon-separated) when set, else `installed`.
[[nodiscard]] std::vector<std::filesystem::path>
PluginPathsFromEnvironment(const std::filesystem::path &installed);

// Installs the translations of the dialog and of Qt's own texts for `locale` (the system's
// locale in the program); English stays where none fits. True when the dialog's own was found.
bool InstallTranslations(const QLocale &locale);

// The queue this user printed to last (empty when none), and remembering it.
[[nodiscard]] std::string LastUsedPrinter();
void RememberLastUsedPrinter(const std::string &queue);

class PrintWindow final : public QDialog {
    Q_OBJECT
  public:
    explicit PrintWindow(PrintWindowSetup setup, QWidget *parent = nullptr);
    ~PrintWindow() override;

    // The host of the selected printer, or none before one is chosen.
    [[nodiscard]] host::PrintDialog *printDialog() { return dialog_.get(); }
    [[nodiscard]] QString currentQueue() const;
    // The dialog's own values as a job would use them (media from the marked paper size).
    [[nodiscard]] host::DialogJobChoices jobChoices() const;

  signals:
    // Every document was accepted by CUPS; the job ids in document order.
    void printed(const QList<int> &jobIds);

  private:
    void selectPrinter(int index);
    void loadPrinter(const std::string &queue);
    void releasePanes();
    void buildPaneList();
    void buildOwnPage();
    void syncOwnPageFromPPD();
    void paneRowChanged(int row);
    bool markFromDialog(const std::string &keyword, const std::string &choice);
    void showCustomSize(bool shown);
    void syncCustomSizeFields();
    void customUnitChanged(int index);
    // Marks the custom paper size the fields hold; false (with the reason shown) when it is
    // outside the printer's range or refused.
    bool applyCustomSize();
    [[nodiscard]] bool customSizeChosen() const;
    void showSummary();
    void print();
    void saveDefaults();
    void help();
    void showStatus(const QString &text, bool error);
    void addNotice(const QString &text);
    [[nodiscard]] static QString ppdText(const char *text);

    PrintWindowSetup setup_;
    std::unique_ptr<host::PrintDialog> dialog_;
    FetchedPPD ppdFile_;
    std::vector<QPointer<QWidget>> paneWidgets_; // the panes' views, owned by their panes
    int currentRow_ = 0;

    QComboBox *printer_ = nullptr;
    QLabel *notices_ = nullptr;
    QListWidget *paneList_ = nullptr;
    QStackedWidget *pages_ = nullptr;
    QWidget *ownPage_ = nullptr;
    QVBoxLayout *ownPPDOptions_ = nullptr;
    QSpinBox *copies_ = nullptr;
    QCheckBox *collate_ = nullptr;
    QComboBox *sides_ = nullptr;
    QComboBox *numberUp_ = nullptr;
    QComboBox *paperSize_ = nullptr;
    QFormLayout *form_ = nullptr;
    QDoubleSpinBox *customWidth_ = nullptr;
    QDoubleSpinBox *customHeight_ = nullptr;
    QComboBox *customUnit_ = nullptr;
    QLabel *customWidthRange_ = nullptr;
    QLabel *customHeightRange_ = nullptr;
    int customUnitIndex_ = 0;
    // The printer's custom size range in points: minimum and maximum width and height.
    double customMinWidth_ = 0, customMinHeight_ = 0, customMaxWidth_ = 0, customMaxHeight_ = 0;
    QTreeWidget *summary_ = nullptr;
    QLabel *status_ = nullptr;
    QPushButton *help_ = nullptr;
    QPushButton *print_ = nullptr;
    QStringList noticeLines_;
};

} // namespace qz::qzprint
