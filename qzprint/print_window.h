// The qzprint window: the printer pop-up, the dialog's own page (copies, collate, two-sided,
// pages per sheet, paper size and the PPD options no pane claims), the panes of the plug-in
// bundles with a summary, and Print, Cancel, Help and "Save as defaults". As the printing
// preferences (no documents) its main button is Save: it stores the choices as the user's
// defaults of the queue and closes the window.
//
// What stands in the way is said when the window opens: a server that cannot be reached, a
// queue asked for that does not exist, no printer at all, a queue that is stopped or refuses
// jobs, a PPD from another server or one libcups refuses. A queue without a PPD gets the paper
// sizes, sides and colour modes CUPS's destination API gives for it.
//
// Changing the printer fetches its PPD from CUPS, recreates the host and offers the panes
// again; the dialog's own values stay. Every PPD choice made here goes through the host's rule
// (willChangePPDOptionKeyValue): a refused one is put back and its reason shown.
//
// Widgets carry object names for tests: "printer", "panes", "pages", "copies", "collate",
// "sides", "numberUp", "paperSize", "colorMode", "customWidth", "customHeight", "customUnit" (the
// custom paper size, shown when the PPD allows one and "Custom" is chosen), "ppd:<keyword>" for
// each generic option, "summary", "notices", "status", "progress" (the upload of large documents),
// and the buttons "print", "cancel", "help", "saveDefaults".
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
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFormLayout;
class QLabel;
class QListWidget;
class QProgressBar;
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
    bool preferences = false; // no documents: Save stores the user's defaults of the queue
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
    // What the window last said below the pages (the jobs sent, or why not).
    [[nodiscard]] QString statusText() const;

    // While an upload runs, Cancel (or Escape, or closing the window) stops it instead.
    void reject() override;

  signals:
    // Every document was accepted by CUPS; the job ids in document order.
    void printed(const QList<int> &jobIds);
    // A piece of a document went out: bytes of the document sent, of its size.
    void uploadProgress(qint64 sent, qint64 total);

  private:
    void selectPrinter(int index);
    void loadPrinter(const std::string &queue);
    void releasePanes();
    void buildPaneList();
    void buildOwnPage(const std::string &queue);
    void buildPagePlain(const std::string &queue);
    void markSavedDefaults(const std::string &queue);
    // Options of the dialog's own page that no PPD holds (a queue without one).
    [[nodiscard]] std::vector<std::pair<std::string, std::string>> ownOptions() const;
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
    bool saveDefaults();
    void savePreferences();
    void setBusy(bool busy);
    void help();
    void showStatus(const QString &text, bool error);
    void addNotice(const QString &text);
    void addWindowNotice(const QString &text);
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
    QComboBox *colorMode_ = nullptr;
    std::vector<std::pair<std::string, std::string>> saved_; // the queue's saved defaults
    bool noPPD_ = false;                                     // the queue has none at all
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
    QPushButton *saveDefaults_ = nullptr;
    QProgressBar *progress_ = nullptr;
    bool uploading_ = false;
    bool cancelUpload_ = false;
    QStringList windowNotices_; // about the server and the queue asked for; kept on every printer
    QStringList noticeLines_;
};

} // namespace qz::qzprint
