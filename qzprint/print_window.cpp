/*
 * Builds the print dialog and carries its choices into CUPS jobs or saved defaults. Choosing a
 * printer runs loadPrinter, which drops the old panes and PPD, makes a new host, marks the saved
 * defaults, loads the plug-in panes and then builds the pages. With a PPD, the marks inside it are
 * the shared state: controls change them through markFromDialog and are read back by
 * syncOwnPageFromPPD; without one, the widgets themselves hold the choices. print() checks the
 * custom size, the panes and the documents before it sends anything, then submits the documents
 * one after another while the event loop keeps Cancel alive. List rows and stacked pages share one
 * numbering: the dialog's own page at 0, the panes from 1, the summary last.
 */
#include "print_window.h"

#include <ui_qt.h>

#include <cups/cups.h>
#include <cups/ppd.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLibraryInfo>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTranslator>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

namespace qz::qzprint {

namespace {

namespace ui = platform::ui;

// Options the dialog's own page shows in its own rows, or that only describe paper.
const std::set<std::string, std::less<>> kOwnRowKeywords = {
    "PageSize", "PageRegion", "ImageableArea", "PaperDimension", "Duplex", "Collate"};

// Paper sizes offered for a queue without a PPD when CUPS tells none: CUPS media names, the
// PWG names a printer gives for them, and their texts.
struct PlainSize {
    // Stored as the row's data when CUPS tells no sizes, and so sent as the media option.
    const char *media;
    // Compared with the names CUPS reports, so that a known size gets the text below instead of
    // CUPS's own.
    const char *pwg;
    // Marked for translation here and translated by tr() where a row is made, since the table
    // exists before any translator is installed.
    const char *text;
    bool offered; // in the list of a queue that tells no sizes
};
// The rows that are not offered lend only their texts: a printer that reports jis_b4_257x364mm
// gets a row "B4 (JIS)", but a queue that reports nothing is not shown B4.
const PlainSize kPlainSizes[] = {
    {"A4", "iso_a4_210x297mm", QT_TRANSLATE_NOOP("qz::qzprint::PrintWindow", "A4"), true},
    {"Letter", "na_letter_8.5x11in", QT_TRANSLATE_NOOP("qz::qzprint::PrintWindow", "Letter"), true},
    {"Legal", "na_legal_8.5x14in", QT_TRANSLATE_NOOP("qz::qzprint::PrintWindow", "Legal"), true},
    {"A3", "iso_a3_297x420mm", QT_TRANSLATE_NOOP("qz::qzprint::PrintWindow", "A3"), true},
    {"A5", "iso_a5_148x210mm", QT_TRANSLATE_NOOP("qz::qzprint::PrintWindow", "A5"), true},
    {"B4", "jis_b4_257x364mm", QT_TRANSLATE_NOOP("qz::qzprint::PrintWindow", "B4 (JIS)"), false},
    {"B5", "jis_b5_182x257mm", QT_TRANSLATE_NOOP("qz::qzprint::PrintWindow", "B5 (JIS)"), false},
    {"Tabloid", "na_ledger_11x17in", QT_TRANSLATE_NOOP("qz::qzprint::PrintWindow", "Tabloid"),
     false},
    {"Executive", "na_executive_7.25x10.5in",
     QT_TRANSLATE_NOOP("qz::qzprint::PrintWindow", "Executive"), false},
};

// Units of the custom paper size fields: the PPD's own (points) first.
struct LengthUnit {
    const char *text;
    // Field value times this gives points, and points divided by this give the field value: 210 mm
    // is 210 × 72 / 25.4, about 595.28 points.
    double points; // points per unit
    // Decides the digits of the fields, their step and the rounding of the shown limits, so these
    // three agree with each other.
    int decimals;
};
// The row number of the unit list is used directly as an index here, so the rows and this table
// must keep the same order.
const LengthUnit kLengthUnits[] = {
    {QT_TRANSLATE_NOOP("qz::qzprint::PrintWindow", "pt"), 1.0, 1},
    {QT_TRANSLATE_NOOP("qz::qzprint::PrintWindow", "mm"), 72.0 / 25.4, 1},
    {QT_TRANSLATE_NOOP("qz::qzprint::PrintWindow", "in"), 72.0, 2},
};

QDoubleSpinBox *lengthField(const char *name) {
    auto *field = new QDoubleSpinBox;
    field->setObjectName(QString::fromLatin1(name));
    // Wide open, so that a value out of the printer's range is typed and then refused with
    // the range rather than silently clipped.
    field->setRange(0, 99999);
    // A starting value only; customUnitChanged sets the decimals of the unit in use.
    field->setDecimals(1);
    field->setKeyboardTracking(false);
    return field;
}

// A limit in a unit, rounded inwards to the shown decimals so that a shown limit is allowed.
double shownLimit(double points, const LengthUnit &unit, bool minimum) {
    // A minimum of 100 pt is 35.278 mm and is shown as 35.3; a maximum of 842 pt is 297.04 mm and
    // is shown as 297.0. Rounding to the nearest instead could show a limit that lies just outside
    // the real one.
    const double scale = std::pow(10.0, unit.decimals);
    const double value = points / unit.points * scale;
    // The small tolerance absorbs floating-point noise: 100.0000001 hundredths of an inch must
    // stay 1.00 and not be raised to 1.01.
    return (minimum ? std::ceil(value - 1e-6) : std::floor(value + 1e-6)) / scale;
}

// Kept as the data of the list rows, from where jobChoices reads the number; the order matters
// only for display.
constexpr int kNumberUps[] = {1, 2, 4, 6, 9, 16};

// The sides rows in order, as IPP names them.
const char *const kSidesKeywords[] = {"one-sided", "two-sided-long-edge", "two-sided-short-edge"};

// Colour modes a printer may offer, and their texts.
struct ColorModeText {
    const char *keyword;
    const char *text;
};
// A reported mode that is not in this table gets no row, because there would be no text to show
// for it.
const ColorModeText kColorModes[] = {
    {"color", QT_TRANSLATE_NOOP("qz::qzprint::PrintWindow", "Colour")},
    {"monochrome", QT_TRANSLATE_NOOP("qz::qzprint::PrintWindow", "Black and white")},
    {"auto", QT_TRANSLATE_NOOP("qz::qzprint::PrintWindow", "Automatic")},
    {"bi-level", QT_TRANSLATE_NOOP("qz::qzprint::PrintWindow", "Black and white, no grey")},
    {"process-monochrome", QT_TRANSLATE_NOOP("qz::qzprint::PrintWindow", "Black and white")},
};

// From this size on, sending the documents shows a progress bar.
constexpr std::uint64_t kProgressBytes = 2u << 20;

// The ticket value of a secure print job (its print type).
constexpr std::string_view kPrintTypeSetting = "PrintTypeTicketKey";
constexpr std::string_view kSecurePrintType = "2";

// The length is passed along, so the view need not end in a zero byte.
QString fromStd(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QPushButton *button(const QString &text, const char *name) {
    auto *b = new QPushButton(text);
    b->setObjectName(QString::fromLatin1(name));
    // Buttons in a QDialog are auto-default, so Enter would press whichever has the focus. With
    // this off, Enter goes to the one button the constructor makes the default.
    b->setAutoDefault(false);
    return b;
}

// Duplex choices of a PPD for the two-sided rows, in PMDuplexing order.
const char *const kDuplexChoices[] = {"None", "DuplexNoTumble", "DuplexTumble"};

} // namespace

// Needs the application object to exist, since the translators become its children and live as
// long as it does. The result tells only whether the dialog's own texts were found; missing Qt
// texts are not reported and leave the standard buttons untranslated.
bool InstallTranslations(const QLocale &locale) {
    auto *app = QCoreApplication::instance();
    auto *qt = new QTranslator(app);
    if (qt->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    else
        delete qt;
    // Installed after Qt's translator, and Qt asks the latest one first, so the dialog's own texts
    // win where both have one.
    auto *own = new QTranslator(app);
    if (own->load(locale, QStringLiteral("qzprint"), QStringLiteral("_"),
                  QStringLiteral(":/qzprint/translations"))) {
        QCoreApplication::installTranslator(own);
        return true;
    }
    delete own;
    return false;
}

// The variable replaces the installed folder instead of adding to it. Set but empty, it gives an
// empty list and so a dialog without plug-ins; "/a::/b" gives /a and /b, the empty part being
// skipped.
std::vector<std::filesystem::path>
PluginPathsFromEnvironment(const std::filesystem::path &installed) {
    const char *list = std::getenv("QZ_PLUGIN_PATH");
    if (list == nullptr)
        return {installed};
    std::vector<std::filesystem::path> out;
    std::string_view rest = list;
    while (!rest.empty()) {
        const auto colon = rest.find(':');
        const std::string_view part = rest.substr(0, colon);
        if (!part.empty())
            out.emplace_back(part);
        // The last part has no colon after it: substr has already taken all that was left, and
        // there is nothing to step over.
        if (colon == std::string_view::npos)
            break;
        rest.remove_prefix(colon + 1);
    }
    return out;
}

// Empty when nothing was stored yet. The organisation and application are given here and in
// RememberLastUsedPrinter alike, so both use the same file whatever the application object is
// called.
std::string LastUsedPrinter() {
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, "qz", "qzprint");
    return settings.value("lastPrinter").toString().toStdString();
}

// print() calls this after the last document was accepted, so a failed or cancelled run leaves the
// earlier printer remembered.
void RememberLastUsedPrinter(const std::string &queue) {
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, "qz", "qzprint");
    settings.setValue("lastPrinter", fromStd(queue));
}

// The order matters: widgets first, then their connections, then the printers, because loadPrinter
// at the end fills nearly all of these widgets. The parameter is moved from in the initialiser
// list, so the body must read setup_.
PrintWindow::PrintWindow(PrintWindowSetup setup, QWidget *parent)
    : QDialog(parent), setup_(std::move(setup)) {
    setObjectName("qzprint");
    QString title = setup_.preferences ? tr("Printing Preferences") : tr("Print");
    if (!setup_.preferences && !setup_.documents.empty())
        title += QStringLiteral(" – ") + fromStd(setup_.documents.front().title);
    setWindowTitle(title);

    auto *top = new QVBoxLayout(this);
    auto *printerRow = new QHBoxLayout;
    auto *printerLabel = new QLabel(tr("Printer:"));
    printer_ = new QComboBox;
    printer_->setObjectName("printer");
    printer_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    printerLabel->setBuddy(printer_);
    printerRow->addWidget(printerLabel);
    printerRow->addWidget(printer_, 1);
    top->addLayout(printerRow);

    notices_ = new QLabel;
    notices_->setObjectName("notices");
    notices_->setWordWrap(true);
    // Servers, printers and PPDs write some of these words: never markup.
    notices_->setTextFormat(Qt::PlainText);
    notices_->setStyleSheet("color: #9a5b00;");
    notices_->hide();
    top->addWidget(notices_);

    auto *middle = new QHBoxLayout;
    paneList_ = new QListWidget;
    paneList_->setObjectName("panes");
    paneList_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    pages_ = new QStackedWidget;
    pages_->setObjectName("pages");
    middle->addWidget(paneList_);
    middle->addWidget(pages_, 1);
    top->addLayout(middle, 1);

    // The dialog's own page.
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    ownPage_ = new QWidget;
    auto *own = new QVBoxLayout(ownPage_);
    auto *form = new QFormLayout;
    // Kept as a member because rows are later hidden and shown through it, label and field
    // together.
    form_ = form;
    copies_ = new QSpinBox;
    copies_->setObjectName("copies");
    // Only a start: buildOwnPage restores 999 for each printer, and buildPagePlain then sets the
    // limit the queue reports.
    copies_->setRange(1, 999);
    collate_ = new QCheckBox(tr("Collated"));
    collate_->setObjectName("collate");
    collate_->setChecked(true);
    auto *copiesRow = new QHBoxLayout;
    copiesRow->addWidget(copies_);
    copiesRow->addWidget(collate_);
    copiesRow->addStretch();
    form->addRow(tr("Copies:"), copiesRow);
    sides_ = new QComboBox;
    sides_->setObjectName("sides");
    // The order of these three rows is a contract: their index picks from kDuplexChoices and
    // kSidesKeywords and, plus one, becomes a host::Sides value. A row moved here would print on
    // the wrong sides without any error.
    sides_->addItem(tr("Off"));
    sides_->addItem(tr("Long-edge binding"));
    sides_->addItem(tr("Short-edge binding"));
    form->addRow(tr("Two-sided:"), sides_);
    numberUp_ = new QComboBox;
    numberUp_->setObjectName("numberUp");
    for (const int n : kNumberUps)
        numberUp_->addItem(QString::number(n), n);
    form->addRow(tr("Pages per sheet:"), numberUp_);
    paperSize_ = new QComboBox;
    paperSize_->setObjectName("paperSize");
    form->addRow(tr("Paper size:"), paperSize_);
    colorMode_ = new QComboBox;
    colorMode_->setObjectName("colorMode");
    form->addRow(tr("Colour:"), colorMode_);
    // The custom paper size, in rows shown only while it is chosen.
    customWidth_ = lengthField("customWidth");
    customHeight_ = lengthField("customHeight");
    customWidthRange_ = new QLabel;
    customHeightRange_ = new QLabel;
    customUnit_ = new QComboBox;
    customUnit_->setObjectName("customUnit");
    for (const LengthUnit &unit : kLengthUnits)
        customUnit_->addItem(tr(unit.text));
    // Puts a field and its range label into one widget that forms the form's row. showCustomSize
    // finds that widget as the field's parent, so the field must stay directly inside it.
    auto lengthRow = [](QDoubleSpinBox *field, QLabel *range) {
        auto *row = new QWidget;
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(field);
        layout->addWidget(range);
        layout->addStretch();
        return row;
    };
    form->addRow(tr("Width:"), lengthRow(customWidth_, customWidthRange_));
    form->addRow(tr("Height:"), lengthRow(customHeight_, customHeightRange_));
    auto *unitRow = new QWidget;
    auto *unitLayout = new QHBoxLayout(unitRow);
    unitLayout->setContentsMargins(0, 0, 0, 0);
    unitLayout->addWidget(customUnit_);
    unitLayout->addStretch();
    form->addRow(tr("Unit:"), unitRow);
    own->addLayout(form);
    ownPPDOptions_ = new QVBoxLayout;
    own->addLayout(ownPPDOptions_);
    own->addStretch();
    scroll->setWidget(ownPage_);
    // Becomes page 0, and the summary added next becomes the last page. releasePanes and
    // buildPaneList rely on these two staying while pane pages come and go between them.
    pages_->addWidget(scroll);

    summary_ = new QTreeWidget;
    summary_->setObjectName("summary");
    summary_->setColumnCount(2);
    summary_->setHeaderLabels({tr("Setting"), tr("Value")});
    summary_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    pages_->addWidget(summary_);

    status_ = new QLabel;
    status_->setObjectName("status");
    status_->setWordWrap(true);
    status_->setTextFormat(Qt::PlainText);
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    top->addWidget(status_);
    progress_ = new QProgressBar;
    progress_->setObjectName("progress");
    // Thousandths of the total instead of bytes, since the bar counts in int and byte counts are
    // 64 bits wide.
    progress_->setRange(0, 1000);
    progress_->hide();
    top->addWidget(progress_);

    auto *buttons = new QHBoxLayout;
    help_ = button(tr("Help"), "help");
    saveDefaults_ = button(tr("Save as Defaults for This Printer"), "saveDefaults");
    // In preferences mode the main button already saves the defaults, so a second button for it
    // would be redundant.
    saveDefaults_->setVisible(!setup_.preferences);
    auto *cancel = button(tr("Cancel"), "cancel");
    print_ = button(setup_.preferences ? tr("Save") : tr("Print"), "print");
    print_->setDefault(true);
    buttons->addWidget(help_);
    buttons->addWidget(saveDefaults_);
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(print_);
    top->addLayout(buttons);

    connect(paneList_, &QListWidget::currentRowChanged, this, &PrintWindow::paneRowChanged);
    // The activated signal comes from a choice by the user and not from setCurrentIndex, so code
    // can set a list without loading a printer or marking an option again. The other lists here
    // use it for the same reason.
    connect(printer_, &QComboBox::activated, this, &PrintWindow::selectPrinter);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    if (setup_.preferences)
        connect(print_, &QPushButton::clicked, this, &PrintWindow::savePreferences);
    else
        connect(print_, &QPushButton::clicked, this, &PrintWindow::print);
    connect(saveDefaults_, &QPushButton::clicked, this, [this] { (void)saveDefaults(); });
    connect(help_, &QPushButton::clicked, this, &PrintWindow::help);
    // Uses clicked, which setChecked does not emit, so syncing from the PPD cannot come back here.
    // A refused change is undone by reading the mark again; without a Collate option in the PPD
    // the box counts only through jobChoices.
    connect(collate_, &QCheckBox::clicked, this, [this](bool on) {
        ppd_file_t *ppd = dialog_ ? dialog_->host().ppdFile() : nullptr;
        if (ppd && ppdFindOption(ppd, "Collate") &&
            !markFromDialog("Collate", on ? "True" : "False"))
            syncOwnPageFromPPD();
    });
    connect(sides_, &QComboBox::activated, this, [this](int index) {
        ppd_file_t *ppd = dialog_ ? dialog_->host().ppdFile() : nullptr;
        if (ppd && ppdFindOption(ppd, "Duplex") && !markFromDialog("Duplex", kDuplexChoices[index]))
            syncOwnPageFromPPD();
    });
    connect(paperSize_, &QComboBox::activated, this, [this](int index) {
        if (!dialog_ || !dialog_->host().ppdFile())
            return;
        // The row's data is the PPD's choice keyword; the visible text is translated and must not
        // be marked.
        const std::string choice = paperSize_->itemData(index).toString().toStdString();
        if (choice == "Custom") {
            // The fields are shown before the size is tried, as they are what the choice is made
            // of. When the size is refused, the sync puts the list back to the size still marked
            // and shows or hides the fields to match.
            showCustomSize(true);
            if (!applyCustomSize())
                syncOwnPageFromPPD();
        } else if (!markFromDialog("PageSize", choice)) {
            syncOwnPageFromPPD();
        } else {
            showCustomSize(false);
        }
    });
    for (QDoubleSpinBox *field : {customWidth_, customHeight_})
        connect(field, &QDoubleSpinBox::editingFinished, this, [this] {
            // A field can also finish its editing because it was hidden after another size was
            // chosen; marking the custom size then would undo that choice. The result is dropped
            // because applyCustomSize has already shown the reason.
            if (customSizeChosen())
                (void)applyCustomSize();
        });
    connect(customUnit_, &QComboBox::activated, this, &PrintWindow::customUnitChanged);
    showCustomSize(false);

    // The printers: the default first, then the one this user printed to last.
    std::string error;
    // Tells a silent server from one that answered with an error. It is tested first below because
    // the error text is filled in both cases, and the window words them differently.
    bool unreachable = false;
    auto destinations = ListDestinations(error, &unreachable);
    const QString server = fromStd(ServerName());
    if (unreachable)
        addWindowNotice(
            tr("The print server %1 cannot be reached: %2.").arg(server, fromStd(error)));
    else if (!error.empty())
        addWindowNotice(fromStd(error));
    else if (destinations.empty())
        addWindowNotice(tr("The print server %1 has no printer. Add one in the system's printer "
                           "settings (or with lpadmin), then open this window again.")
                            .arg(server));
    // Empty when no job was sent yet, which then matches no queue and leaves the order as it is.
    const std::string last = LastUsedPrinter();
    const auto lastIt = std::find_if(destinations.begin(), destinations.end(),
                                     [&](const Destination &d) { return d.name == last; });
    // Moves the last used queue up without disturbing the rest: with A as the default, then B and
    // C, and C used last, the list becomes A, C, B. Without a default it becomes C, A, B.
    if (lastIt != destinations.end() && !lastIt->isDefault)
        std::rotate(destinations.begin() + (destinations.front().isDefault ? 1 : 0), lastIt,
                    lastIt + 1);
    for (const Destination &d : destinations) {
        QString text = fromStd(d.name);
        if (!d.info.empty() && d.info != d.name)
            text += QStringLiteral(" (") + fromStd(d.info) + QStringLiteral(")");
        // The queue name is kept as the row's data; the text may carry the description as well, so
        // currentQueue and the lookups go by the data.
        printer_->addItem(text, fromStd(d.name));
    }
    // Room for the larger panes and a few PPD groups without scrolling.
    resize(sizeHint().expandedTo(QSize(760, 560)));

    int selected = destinations.empty() ? -1 : 0;
    if (!setup_.queue.empty()) {
        // Gives -1 for an unknown name. The first printer then steps in with a notice; with an
        // empty list the name is reported missing only if the server answered, since otherwise
        // nobody knows whether the queue exists.
        selected = printer_->findData(fromStd(setup_.queue));
        if (selected < 0 && !destinations.empty()) {
            selected = 0;
            addWindowNotice(tr("There is no printer named %1; %2 is chosen instead.")
                                .arg(fromStd(setup_.queue), printer_->itemData(0).toString()));
        } else if (selected < 0 && !unreachable) {
            addWindowNotice(tr("There is no printer named %1.").arg(fromStd(setup_.queue)));
        }
    }
    // Nothing to print to, or to save for, without a printer.
    print_->setEnabled(selected >= 0);
    saveDefaults_->setEnabled(selected >= 0);
    if (selected >= 0) {
        // Setting the index does not emit activated, so the printer has to be loaded by hand right
        // after.
        printer_->setCurrentIndex(selected);
        loadPrinter(printer_->itemData(selected).toString().toStdString());
    } else {
        // Still needed without a printer: it makes dialog_ and fills the pages, so that the window
        // shows the general settings and its notices.
        loadPrinter({});
    }
}

// print() sets this text before it emits printed(), so a receiver of that signal can show it.
QString PrintWindow::statusText() const {
    return status_->text();
}

// Cancel and Escape both end here. During an upload print() is still running further down the
// stack, so the window must not close: the flag makes the next progress call return false, and
// print() then reports the cancellation. A further Cancel closes the window.
void PrintWindow::reject() {
    if (uploading_) {
        cancelUpload_ = true;
        return;
    }
    QDialog::reject();
}

PrintWindow::~PrintWindow() {
    // A size field that has the focus finishes its editing while QDialog hides the window,
    // after this part of the window is gone.
    for (QDoubleSpinBox *field : {customWidth_, customHeight_})
        disconnect(field, nullptr, this, nullptr);
    // Done while the widgets still exist. Left to the base class, the pages would delete the pane
    // views as their children although the panes own them.
    releasePanes();
}

// Empty when the list has no row, which print() and saveDefaults() take as "no printer".
QString PrintWindow::currentQueue() const {
    return printer_->currentData().toString();
}

// Choosing the current printer again must not reload it, as that would throw away the settings
// made since it was loaded.
void PrintWindow::selectPrinter(int index) {
    const std::string queue = printer_->itemData(index).toString().toStdString();
    if (dialog_ && dialog_->host().printSession()->currentPrinter() &&
        dialog_->host().printSession()->currentPrinter()->id() == queue)
        return;
    loadPrinter(queue);
}

void PrintWindow::releasePanes() {
    // Clearing the list would otherwise call paneRowChanged, which asks the current pane whether
    // it may be left, in the middle of taking the panes down.
    paneList_->blockSignals(true);
    // The views have to leave their pages before the pages are deleted below. The guarded pointer
    // is null for a pane without a view and for a view that is already gone.
    for (QPointer<QWidget> &view : paneWidgets_)
        if (view) {
            view->hide();
            view->setParent(nullptr); // its pane deletes it
        }
    paneWidgets_.clear();
    // Page 1 is the first pane as long as more than the two fixed pages remain; removing it moves
    // the next one into its place. removeWidget does not delete the page, so that is done here.
    while (pages_->count() > 2) {
        QWidget *page = pages_->widget(1);
        pages_->removeWidget(page);
        delete page;
    }
    paneList_->clear();
    paneList_->blockSignals(false);
    // The panes go only now that no page holds their views. The PPD's temporary file goes last,
    // after the host that was made from its path.
    dialog_.reset();
    ppdFile_ = FetchedPPD();
}

void PrintWindow::loadPrinter(const std::string &queue) {
    releasePanes();
    // Starts again from the notices about the server and the printer list, which hold for the
    // whole window; those about the previous printer are dropped.
    noticeLines_ = windowNotices_;
    notices_->setText(noticeLines_.join(QLatin1Char('\n')));
    notices_->setVisible(!noticeLines_.isEmpty());
    showStatus({}, false);

    std::string error;
    // Set again by FetchPPD when the queue truly has no PPD. It stays false when fetching or
    // reading failed, and buildPagePlain uses that to avoid a second notice.
    noPPD_ = false;
    if (!queue.empty()) {
        const QString name = fromStd(queue);
        // An unknown state adds no notice and does not stop the loading.
        if (const auto state = GetQueueState(queue)) {
            const QString message = fromStd(state->message);
            if (state->stopped)
                addNotice(message.isEmpty()
                              ? tr("%1 is stopped: jobs wait until it is started again.").arg(name)
                              : tr("%1 is stopped: %2").arg(name, message));
            // A printer can be stopped and refuse jobs at once. The server's message was then
            // already shown with the first notice, so it is not repeated here.
            if (!state->accepting)
                addNotice(message.isEmpty() || state->stopped
                              ? tr("%1 does not accept jobs now.").arg(name)
                              : tr("%1 does not accept jobs now: %2").arg(name, message));
            if (!state->ppdSource.empty())
                addNotice(tr("The PPD of %1 comes from the print server %2.")
                              .arg(name, fromStd(state->ppdSource)));
        }
        // A queue without a PPD is told of with its page.
        ppdFile_ = FetchPPD(queue, error, &noPPD_);
        if (ppdFile_.path().empty() && !noPPD_)
            addNotice(tr("%1; only the general settings are offered.").arg(fromStd(error)));
    }
    error.clear();
    auto host = host::PrintDialogHost::create(queue, ppdFile_.path(), error);
    if (!host) {
        // libcups's reason (in the user's language) and where, without the name of our
        // temporary copy.
        int line = 0;
        // Read before the second attempt below, which could replace what libcups remembers of this
        // failure. When libcups has nothing to say, the host's own error text is used.
        const ppd_status_t status = ppdLastError(&line);
        const QString reason =
            status != PPD_OK ? tr("%1, line %2").arg(ppdText(ppdErrorString(status))).arg(line)
                             : fromStd(error);
        addNotice(tr("The PPD of %1 cannot be read (%2); only the general settings are offered.")
                      .arg(fromStd(queue), reason));
        ppdFile_ = FetchedPPD();
        // Without a path the host works as for a queue that has no PPD, so the window remains
        // usable with the general settings.
        host = host::PrintDialogHost::create(queue, {}, error);
    }
    dialog_ = std::make_unique<host::PrintDialog>(std::move(host));
    // Comes before the plug-ins, so that a pane which looks at the PPD while it loads or restores
    // finds the saved choices already marked.
    markSavedDefaults(queue);

    // Bundles in name order from each folder of the plug-in path.
    for (const auto &folder : setup_.pluginPaths) {
        std::vector<std::filesystem::path> bundles;
        std::error_code ec;
        // An entry of the path may be a bundle itself instead of a folder of bundles; it is then
        // taken as it is.
        if (folder.extension() == ".plugin") {
            bundles.push_back(folder);
        } else {
            // A folder that is missing or cannot be opened gives an empty loop through the error
            // code, so it adds no bundle and no notice.
            for (const auto &entry : std::filesystem::directory_iterator(folder, ec))
                if (entry.path().extension() == ".plugin")
                    bundles.push_back(entry.path());
            // A directory lists its entries in no fixed order; sorting keeps the panes in the same
            // order from one run to the next. The folders themselves keep the order of the path.
            std::sort(bundles.begin(), bundles.end());
        }
        for (const auto &bundle : bundles) {
            std::string why;
            if (!dialog_->addBundle(bundle, why))
                addNotice(tr("The plug-in %1 was not loaded: %2")
                              .arg(fromStd(bundle.filename().string()), fromStd(why)));
        }
    }
    // Runs once all bundles are in. The panes must exist before their values are restored, before
    // they get pages, and before buildOwnPage asks which PPD options they claim.
    dialog_->offerPanels();
    for (auto &panel : dialog_->panels())
        if (!panel->restoreValuesAndReturnError())
            addNotice(
                tr("The pane %1 could not restore its settings.").arg(fromStd(panel->panelName())));
    buildPaneList();
    buildOwnPage(queue);
}

// What the user saved for the queue is what the window starts from.
void PrintWindow::markSavedDefaults(const std::string &queue) {
    // Kept in a member because a queue without a PPD has no marks to carry these values;
    // buildPagePlain reads them from here.
    saved_ = queue.empty() ? decltype(saved_){} : SavedDefaults(queue);
    ppd_file_t *ppd = dialog_->host().ppdFile();
    if (ppd == nullptr)
        return;
    // A saved option or choice that this PPD does not know is skipped, so defaults left from
    // another driver do no harm. ppdFindChoice takes "Custom.612x792" for the choice Custom, so a
    // saved custom size gets through as well.
    for (const auto &[name, value] : saved_)
        if (ppd_option_t *option = ppdFindOption(ppd, name.c_str());
            option && ppdFindChoice(option, value.c_str()))
            ppdMarkOption(ppd, name.c_str(), value.c_str());
}

void PrintWindow::buildPaneList() {
    // Setting the first row below must not run paneRowChanged, which would treat it as leaving and
    // entering a page. The page, currentRow_ and the help button are therefore set by hand.
    paneList_->blockSignals(true);
    paneList_->addItem(tr("Copies & Pages"));
    int index = 1;
    for (auto &panel : dialog_->panels()) {
        auto *page = new QWidget;
        auto *layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        QWidget *view = nullptr;
        if (ui::View *paneView = panel->panelView())
            view = ui::QtToolkit::qWidget(*paneView);
        if (view) {
            view->setParent(page);
            // The pane laid out its view for a certain size, so that size is fixed and the view
            // sits in the top left corner instead of being stretched by the page.
            const QSize size = view->size();
            view->setFixedSize(size);
            layout->addWidget(view, 0, Qt::AlignLeft | Qt::AlignTop);
            view->show();
        } else {
            layout->addWidget(new QLabel(tr("This pane has nothing to show.")));
        }
        layout->addStretch();
        // An empty view is stored too, for a pane that only shows the text above; releasePanes
        // skips it.
        paneWidgets_.emplace_back(view);
        // Inserted before the summary, which moves one place on each time, so a pane's page number
        // stays equal to its row in the list.
        pages_->insertWidget(index++, page);
        paneList_->addItem(fromStd(panel->panelName()));
    }
    paneList_->addItem(tr("Summary"));
    paneList_->setFixedWidth(std::max(140, paneList_->sizeHintForColumn(0) + 24));
    paneList_->setCurrentRow(0);
    pages_->setCurrentIndex(0);
    currentRow_ = 0;
    help_->setEnabled(false);
    paneList_->blockSignals(false);
}

void PrintWindow::buildOwnPage(const std::string &queue) {
    // Taking an item out of a layout does not delete it or its widget, so both are deleted here.
    // The group boxes take their controls and connections with them.
    while (QLayoutItem *item = ownPPDOptions_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    paperSize_->clear();
    colorMode_->clear();
    form_->setRowVisible(colorMode_, false);
    // Undoes what buildPagePlain may have set for the previous queue: its copy limit here and its
    // disabled two-sided rows below.
    copies_->setMaximum(999);
    if (auto *model = qobject_cast<QStandardItemModel *>(sides_->model()))
        for (int i = 0; i < model->rowCount(); ++i)
            model->item(i)->setEnabled(true);
    ppd_file_t *ppd = dialog_->host().ppdFile();
    showCustomSize(false);
    if (ppd == nullptr) {
        buildPagePlain(queue);
        return;
    }
    if (ppd_option_t *pageSize = ppdFindOption(ppd, "PageSize")) {
        // The PPD's own Custom choice is left out of this loop, because it is of use only with a
        // range to check the fields against.
        for (int i = 0; i < pageSize->num_choices; ++i)
            if (std::strcmp(pageSize->choices[i].choice, "Custom") != 0)
                paperSize_->addItem(ppdText(pageSize->choices[i].text),
                                    QString::fromUtf8(pageSize->choices[i].choice));
        // A custom size, when the PPD gives its range.
        ppd_size_t minimum{}, maximum{};
        if (ppd->variable_sizes && ppdFindChoice(pageSize, "Custom") &&
            ppdPageSizeLimits(ppd, &minimum, &maximum)) {
            // The limits are kept in points whatever unit is shown. The PPD calls the second
            // dimension length; the dialog calls it height.
            customMinWidth_ = minimum.width;
            customMinHeight_ = minimum.length;
            customMaxWidth_ = maximum.width;
            customMaxHeight_ = maximum.length;
            paperSize_->addItem(tr("Custom size"), QStringLiteral("Custom"));
            // Start from the marked size, brought into the range.
            const ppd_size_t *marked = ppdPageSize(ppd, nullptr);
            // Example: with 595 × 842 points marked and a largest width of 500, the fields start
            // at 500 × 842, so choosing "Custom size" right away gives a size within the limits.
            const double width = marked ? marked->width : customMinWidth_;
            const double height = marked ? marked->length : customMinHeight_;
            const LengthUnit &unit = kLengthUnits[customUnitIndex_];
            customWidth_->setValue(std::clamp(width, customMinWidth_, customMaxWidth_) /
                                   unit.points);
            customHeight_->setValue(std::clamp(height, customMinHeight_, customMaxHeight_) /
                                    unit.points);
            // Changing to the unit already in use keeps the values but rewrites the range labels,
            // which still show the previous printer's limits.
            customUnitChanged(customUnitIndex_);
        }
    }

    // An option that a pane handles gets no second control on this page, where the two could show
    // different values.
    std::set<std::string, std::less<>> claimed;
    for (auto &panel : dialog_->panels())
        for (std::string &key : panel->supportedPPDOptionKeys())
            claimed.insert(std::move(key));

    // Options with a typed value (the PIN and account fields other dialogs show) are the
    // panes' work here: a pop-up could only send "Custom" without the value.
    auto addOption = [&](ppd_option_t &option, QFormLayout *form) {
        // A copy, because the handlers below capture it and run long after this function has
        // returned.
        const std::string keyword = option.keyword;
        if (kOwnRowKeywords.contains(keyword) || claimed.contains(keyword) ||
            option.num_choices == 0 || ppdFindCustomOption(ppd, option.keyword) != nullptr)
            return false;
        const QString label = ppdText(option.text[0] ? option.text : option.keyword) + ":";
        // The name is how syncOwnPageFromPPD finds the control and its option again, so the prefix
        // and the keyword must stay as they are.
        const QString name = QStringLiteral("ppd:") + QString::fromUtf8(option.keyword);
        if (option.ui == PPD_UI_BOOLEAN) {
            auto *box = new QCheckBox;
            box->setObjectName(name);
            connect(box, &QCheckBox::clicked, this, [this, keyword](bool on) {
                if (!markFromDialog(keyword, on ? "True" : "False"))
                    syncOwnPageFromPPD();
            });
            form->addRow(label, box);
        } else {
            auto *popup = new QComboBox;
            popup->setObjectName(name);
            for (int i = 0; i < option.num_choices; ++i)
                popup->addItem(ppdText(option.choices[i].text),
                               QString::fromUtf8(option.choices[i].choice));
            connect(popup, &QComboBox::activated, this, [this, keyword, popup](int index) {
                if (!markFromDialog(keyword, popup->itemData(index).toString().toStdString()))
                    syncOwnPageFromPPD();
            });
            form->addRow(label, popup);
        }
        return true;
    };
    auto addGroup = [&](ppd_group_t &group) {
        auto *box = new QGroupBox(ppdText(group.text[0] ? group.text : group.name));
        auto *form = new QFormLayout(box);
        bool any = false;
        // addOption stands before "|| any" on purpose: the other way round, the first option shown
        // would stop the rest from being added.
        for (int i = 0; i < group.num_options; ++i)
            any = addOption(group.options[i], form) || any;
        // Options of subgroups join the box of their group, without a heading of their own.
        for (int s = 0; s < group.num_subgroups; ++s)
            for (int i = 0; i < group.subgroups[s].num_options; ++i)
                any = addOption(group.subgroups[s].options[i], form) || any;
        if (any)
            ownPPDOptions_->addWidget(box);
        else
            delete box;
    };
    // How the printer is set up is the queue's business (lpadmin), never a job's.
    for (int g = 0; g < ppd->num_groups; ++g)
        if (std::strcmp(ppd->groups[g].name, "InstallableOptions") != 0)
            addGroup(ppd->groups[g]);
    // The controls were made without a state; this gives them the choices marked in the PPD, the
    // saved defaults among them.
    syncOwnPageFromPPD();
}

// A queue without a PPD: what CUPS's destination API gives, the common sizes when it gives
// none; the user's saved choices selected.
void PrintWindow::buildPagePlain(const std::string &queue) {
    const DestinationChoices choices =
        queue.empty() ? DestinationChoices{} : GetDestinationChoices(queue);
    // Gives an empty string for a name that was not saved; the lookups below then find no row and
    // leave the selection alone.
    auto savedValue = [this](std::string_view name) -> std::string {
        for (const auto &[key, value] : saved_)
            if (key == name)
                return value;
        return {};
    };
    for (const MediaChoice &media : choices.media) {
        // Our own words for the common sizes; CUPS's for the rest, else the size itself.
        QString text = fromStd(media.text);
        for (const PlainSize &size : kPlainSizes)
            if (media.name == size.pwg)
                text = tr(size.text);
        // Text equal to the name means CUPS had no words for the size. libcups measures in
        // hundredths of a millimetre, so a width of 21000 is shown as 210.
        if (text == fromStd(media.name))
            if (const pwg_media_t *pwg = pwgMediaForPWG(media.name.c_str()))
                text = tr("%1 × %2 mm")
                           .arg(QLocale().toString(pwg->width / 100.0, 'f', 0),
                                QLocale().toString(pwg->length / 100.0, 'f', 0));
        paperSize_->addItem(text, fromStd(media.name));
    }
    if (choices.media.empty())
        for (const PlainSize &size : kPlainSizes)
            if (size.offered)
                paperSize_->addItem(tr(size.text), QString::fromLatin1(size.media));
    // The order decides: the saved size comes after the queue's default and replaces it, but only
    // if the list has such a row.
    for (const std::string &media : {choices.defaultMedia, savedValue("media")})
        if (const int index = paperSize_->findData(fromStd(media)); index >= 0)
            paperSize_->setCurrentIndex(index);

    // Sides the printer does not report are greyed out and keep their place, since the row number
    // stands for the value. With no report at all, the three rows stay enabled.
    if (!choices.sides.empty())
        if (auto *model = qobject_cast<QStandardItemModel *>(sides_->model()))
            for (int i = 0; i < model->rowCount(); ++i)
                model->item(i)->setEnabled(std::find(choices.sides.begin(), choices.sides.end(),
                                                     kSidesKeywords[i]) != choices.sides.end());
    const std::string sides = savedValue("sides");
    for (int i = 0; i < 3; ++i)
        if (sides == kSidesKeywords[i])
            sides_->setCurrentIndex(i);

    for (const std::string &mode : choices.colorModes)
        for (const ColorModeText &known : kColorModes)
            if (mode == known.keyword)
                colorMode_->addItem(tr(known.text), fromStd(mode));
    for (const std::string &mode : {choices.defaultColorMode, savedValue("print-color-mode")})
        if (const int index = colorMode_->findData(fromStd(mode)); index >= 0)
            colorMode_->setCurrentIndex(index);
    // With fewer than two modes there is nothing to choose. ownOptions looks at this visibility
    // and then sends no colour option.
    form_->setRowVisible(colorMode_, colorMode_->count() > 1);
    copies_->setMaximum(choices.maxCopies);
    // A PPD that could not be fetched or read already has its own notice, and without a printer
    // there is no queue to name.
    if (!noPPD_ || queue.empty())
        return;
    if (!choices.media.empty())
        addNotice(tr("%1 has no PPD: the paper sizes, sides and colours are those the printer "
                     "reports.")
                      .arg(fromStd(queue)));
    else
        addNotice(tr("%1 has no PPD: only the general settings are offered.").arg(fromStd(queue)));
}

// Empty with a PPD, because paper and sides are then marked in it and reach the option string from
// there; listing them here again would give the same setting twice.
std::vector<std::pair<std::string, std::string>> PrintWindow::ownOptions() const {
    std::vector<std::pair<std::string, std::string>> out;
    if (dialog_ && dialog_->host().ppdFile())
        return out;
    if (const QString media = paperSize_->currentData().toString(); !media.isEmpty())
        out.emplace_back("media", media.toStdString());
    // A list without a current row gives -1, which the clamp turns into "one-sided".
    out.emplace_back("sides", kSidesKeywords[std::clamp(sides_->currentIndex(), 0, 2)]);
    if (form_->isRowVisible(colorMode_) && colorMode_->currentIndex() >= 0)
        out.emplace_back("print-color-mode", colorMode_->currentData().toString().toStdString());
    return out;
}

// Goes from the marks to the controls and not back. The setters used here do not emit the signals
// the handlers listen to, so a sync cannot start another change.
void PrintWindow::syncOwnPageFromPPD() {
    ppd_file_t *ppd = dialog_ ? dialog_->host().ppdFile() : nullptr;
    if (ppd == nullptr)
        return;
    if (const ppd_choice_t *size = ppdFindMarkedChoice(ppd, "PageSize")) {
        const int index = paperSize_->findData(QString::fromUtf8(size->choice));
        if (index >= 0)
            paperSize_->setCurrentIndex(index);
        // A marked size without a row in the list leaves the list as it is and hides the custom
        // fields.
        const bool custom = index >= 0 && std::strcmp(size->choice, "Custom") == 0;
        if (custom)
            syncCustomSizeFields();
        showCustomSize(custom);
    }
    // A PPD may name its duplex choices differently; the row then stays where it was.
    if (const ppd_choice_t *duplex = ppdFindMarkedChoice(ppd, "Duplex"))
        for (int i = 0; i < 3; ++i)
            if (std::strcmp(duplex->choice, kDuplexChoices[i]) == 0)
                sides_->setCurrentIndex(i);
    if (const ppd_choice_t *collate = ppdFindMarkedChoice(ppd, "Collate"))
        collate_->setChecked(std::strcmp(collate->choice, "True") == 0);
    for (QWidget *widget : ownPage_->findChildren<QWidget *>()) {
        const QString name = widget->objectName();
        if (!name.startsWith(QStringLiteral("ppd:")))
            continue;
        // mid(4) cuts off "ppd:" and leaves the keyword. A box without a mark becomes unchecked,
        // while a list without a mark keeps its row.
        const ppd_choice_t *marked = ppdFindMarkedChoice(ppd, name.mid(4).toUtf8().constData());
        if (auto *box = qobject_cast<QCheckBox *>(widget))
            box->setChecked(marked && std::strcmp(marked->choice, "True") == 0);
        else if (auto *popup = qobject_cast<QComboBox *>(widget); popup && marked)
            popup->setCurrentIndex(popup->findData(QString::fromUtf8(marked->choice)));
    }
}

// The one way from this page into the PPD's marks. True means the choice is marked and the panes
// were told; false means the marks are unchanged and the reason is shown, and the caller has to
// bring its control back in line.
bool PrintWindow::markFromDialog(const std::string &keyword, const std::string &choice) {
    host::PrintDialogHost &host = dialog_->host();
    ppd_file_t *ppd = host.ppdFile();
    // The reason is read before the request: a refused request leaves the marks as they are.
    cups_option_t *conflicts = nullptr;
    const int count = ppd ? cupsGetConflicts(ppd, keyword.c_str(), choice.c_str(), &conflicts) : 0;
    QStringList against;
    for (int i = 0; i < count; ++i) {
        // libcups can list the requested option itself among the conflicts; naming it would tell
        // the user that a setting conflicts with itself.
        if (keyword == conflicts[i].name)
            continue;
        ppd_option_t *option = ppdFindOption(ppd, conflicts[i].name);
        ppd_choice_t *other = option ? ppdFindChoice(option, conflicts[i].value) : nullptr;
        // Falls back to the raw keyword or value when the PPD has no such option or choice, so the
        // sentence has no gap.
        against << tr("%1 “%2”").arg(option ? ppdText(option->text) : QString(conflicts[i].name),
                                     other ? ppdText(other->text) : QString(conflicts[i].value));
    }
    cupsFreeOptions(count, conflicts);

    if (host.willChangePPDOptionKeyValue(keyword, choice)) {
        // Called after the host took the change, so a pane that reads the PPD now sees the new
        // choice.
        for (auto &panel : dialog_->panels())
            panel->PPDOptionKeyValueDidChange(keyword, choice);
        showStatus({}, false);
        return true;
    }
    ppd_option_t *option = ppd ? ppdFindOption(ppd, keyword.c_str()) : nullptr;
    ppd_choice_t *wanted = option ? ppdFindChoice(option, choice.c_str()) : nullptr;
    const QString wantedText = wanted                          ? ppdText(wanted->text)
                               : choice.starts_with("Custom.") ? tr("Custom size")
                                                               : fromStd(choice);
    const QString what =
        tr("%1 “%2”").arg(option ? ppdText(option->text) : fromStd(keyword), wantedText);
    // The second wording is for a conflict for which no partner could be named, for example when
    // the requested option was the only one listed.
    if (host.lastMarkResult() == host::MarkResult::RaisesConflicts && !against.isEmpty())
        showStatus(
            tr("%1 cannot be chosen: it conflicts with %2.").arg(what, against.join(tr(" and "))),
            true);
    else if (host.lastMarkResult() == host::MarkResult::RaisesConflicts)
        showStatus(tr("%1 cannot be chosen: it conflicts with the other settings.").arg(what),
                   true);
    else
        showStatus(tr("%1 cannot be chosen on this printer.").arg(what), true);
    return false;
}

// Looks at the list and not at the mark; the two can differ while a typed size has not been
// accepted yet.
bool PrintWindow::customSizeChosen() const {
    return paperSize_->currentData().toString() == QStringLiteral("Custom");
}

void PrintWindow::showCustomSize(bool shown) {
    form_->setRowVisible(customWidth_->parentWidget(), shown);
    form_->setRowVisible(customHeight_->parentWidget(), shown);
    form_->setRowVisible(customUnit_->parentWidget(), shown);
}

// The fields from the custom size libcups holds, in the chosen unit.
void PrintWindow::syncCustomSizeFields() {
    ppd_file_t *ppd = dialog_ ? dialog_->host().ppdFile() : nullptr;
    const ppd_size_t *custom = ppd ? ppdPageSize(ppd, "Custom") : nullptr;
    // Sizes of zero mean that no custom size has been marked so far. The fields then keep their
    // starting values instead of being overwritten with zeros.
    if (custom == nullptr || custom->width <= 0 || custom->length <= 0)
        return;
    const LengthUnit &unit = kLengthUnits[customUnitIndex_];
    customWidth_->setValue(custom->width / unit.points);
    customHeight_->setValue(custom->length / unit.points);
}

void PrintWindow::customUnitChanged(int index) {
    if (index < 0 || index >= static_cast<int>(std::size(kLengthUnits)))
        return;
    const LengthUnit &from = kLengthUnits[customUnitIndex_];
    const LengthUnit &to = kLengthUnits[index];
    // Both values are turned into points before the unit index and the decimals change, as they
    // can be understood only in the old unit. 612 pt becomes 215.9 mm, or 8.50 in.
    const double width = customWidth_->value() * from.points;
    const double height = customHeight_->value() * from.points;
    customUnitIndex_ = index;
    customUnit_->setCurrentIndex(index);
    for (QDoubleSpinBox *field : {customWidth_, customHeight_}) {
        // Set before the new values, because setValue rounds to the decimals in force: 8.27 in
        // would otherwise become 8.3.
        field->setDecimals(to.decimals);
        field->setSingleStep(to.decimals > 1 ? 0.1 : 1.0);
    }
    customWidth_->setValue(width / to.points);
    customHeight_->setValue(height / to.points);
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    auto range = [&](double minimum, double maximum) {
        return tr("%1 to %2 %3")
            .arg(locale.toString(shownLimit(minimum, to, true), 'f', to.decimals),
                 locale.toString(shownLimit(maximum, to, false), 'f', to.decimals), tr(to.text));
    };
    customWidthRange_->setText(range(customMinWidth_, customMaxWidth_));
    customHeightRange_->setText(range(customMinHeight_, customMaxHeight_));
}

bool PrintWindow::applyCustomSize() {
    const LengthUnit &unit = kLengthUnits[customUnitIndex_];
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    auto inRange = [&](QDoubleSpinBox *field, double minimum, double maximum, const QString &why) {
        // Compares with the limits as shown, in the same unit and rounding, so that a user who
        // types exactly the limit on the label is not refused.
        const double low = shownLimit(minimum, unit, true);
        const double high = shownLimit(maximum, unit, false);
        const double value = field->value();
        // The margin covers representation error only; it is far smaller than the last digit a
        // field can show.
        if (value >= low - 1e-9 && value <= high + 1e-9)
            return true;
        showStatus(why.arg(locale.toString(value, 'f', unit.decimals),
                           locale.toString(low, 'f', unit.decimals),
                           locale.toString(high, 'f', unit.decimals), tr(unit.text)),
                   true);
        field->setFocus();
        return false;
    };
    // Stops at the first field that fails, so one reason is shown and the focus goes to the field
    // it speaks of.
    if (!inRange(customWidth_, customMinWidth_, customMaxWidth_,
                 tr("A custom width of %1 %4 is not possible: this printer takes %2 to %3 %4.")) ||
        !inRange(customHeight_, customMinHeight_, customMaxHeight_,
                 tr("A custom height of %1 %4 is not possible: this printer takes %2 to %3 %4.")))
        return false;
    // CUPS takes a custom size as a choice with its dimensions in points: 210 × 297 mm becomes
    // "Custom.595.276x841.89".
    char choice[96];
    std::snprintf(choice, sizeof choice, "Custom.%.6gx%.6g", customWidth_->value() * unit.points,
                  customHeight_->value() * unit.points);
    return markFromDialog("PageSize", choice);
}

void PrintWindow::paneRowChanged(int row) {
    const int panes = dialog_ ? static_cast<int>(dialog_->panels().size()) : 0;
    // Leaving a pane: it may refuse (an invalid entry it has already explained).
    if (currentRow_ >= 1 && currentRow_ <= panes &&
        !dialog_->panels()[static_cast<std::size_t>(currentRow_ - 1)]->shouldHide()) {
        // Sets the list back to the pane that refused. With the signals on, this would call the
        // function again and ask the same pane a second time.
        paneList_->blockSignals(true);
        paneList_->setCurrentRow(currentRow_);
        paneList_->blockSignals(false);
        return;
    }
    currentRow_ = row;
    help_->setEnabled(row >= 1 && row <= panes);
    if (row == 0) {
        // A pane may have changed PPD options while it was shown, so the controls are read anew
        // before the page appears.
        syncOwnPageFromPPD();
        pages_->setCurrentIndex(0);
    } else if (row <= panes) {
        // Told before its page is raised, so that the pane can bring its view up to date unseen.
        dialog_->panels()[static_cast<std::size_t>(row - 1)]->willShow();
        pages_->setCurrentIndex(row);
    } else {
        showSummary();
        pages_->setCurrentIndex(pages_->count() - 1);
    }
}

void PrintWindow::showSummary() {
    summary_->clear();
    auto *own = new QTreeWidgetItem(summary_, {tr("Copies & Pages")});
    // Taken from the same function print() uses, so the copies and pages per sheet listed here are
    // those a job would get.
    const host::DialogJobChoices choices = jobChoices();
    new QTreeWidgetItem(own, {tr("Copies"), QString::number(choices.copies)});
    new QTreeWidgetItem(own, {tr("Collated"), choices.collate ? tr("On") : tr("Off")});
    new QTreeWidgetItem(own, {tr("Two-sided"), sides_->currentText()});
    new QTreeWidgetItem(own, {tr("Pages per sheet"), QString::number(choices.numberUp)});
    QString paper = paperSize_->currentText();
    if (customSizeChosen())
        paper = tr("%1 (%2 × %3 %4)")
                    .arg(paper, customWidth_->text(), customHeight_->text(),
                         tr(kLengthUnits[customUnitIndex_].text));
    new QTreeWidgetItem(own, {tr("Paper size"), paper});
    if (dialog_)
        for (auto &panel : dialog_->panels()) {
            const auto info = panel->summaryInfo();
            auto *item = new QTreeWidgetItem(summary_, {fromStd(panel->panelName())});
            // A pane without a summary keeps its name as a bare heading.
            if (!info)
                continue;
            for (const std::string &title : info->displayOrder) {
                // The order comes from displayOrder and the text from values; a title without a
                // value is still listed, with an empty second column.
                const auto value = info->values.find(title);
                new QTreeWidgetItem(item, {fromStd(title), value == info->values.end()
                                                               ? QString()
                                                               : fromStd(value->second)});
            }
        }
    summary_->expandAll();
}

// Collects what holds for all documents of a run; print() adds the page count of each document
// itself.
host::DialogJobChoices PrintWindow::jobChoices() const {
    host::DialogJobChoices choices;
    choices.copies = copies_->value();
    choices.collate = collate_->isChecked();
    // Relies on host::Sides counting from 1 in the order of the rows: "Off" is row 0 and gives 1.
    choices.sides = static_cast<host::Sides>(sides_->currentIndex() + 1);
    choices.numberUp = numberUp_->currentData().toInt();
    ppd_file_t *ppd = dialog_ ? dialog_->host().ppdFile() : nullptr;
    if (ppd == nullptr) {
        choices.media = paperSize_->currentData().toString().toStdString();
    } else if (const ppd_choice_t *size = ppdFindMarkedChoice(ppd, "PageSize")) {
        choices.media = size->choice;
        // The bare choice would not say how large the paper is, so the dimensions are appended in
        // whole points; the cast drops the fraction, and 595.276 × 841.89 gives "Custom.595x841".
        if (choices.media == "Custom")
            if (const ppd_size_t *custom = ppdPageSize(ppd, "Custom"))
                choices.media = "Custom." + std::to_string(static_cast<int>(custom->width)) + "x" +
                                std::to_string(static_cast<int>(custom->length));
    }
    return choices;
}

void PrintWindow::print() {
    if (!dialog_ || currentQueue().isEmpty()) {
        showStatus(tr("There is no printer to print to."), true);
        return;
    }
    // A custom size still being typed is checked and marked before anything is asked.
    if (customSizeChosen() && dialog_->host().ppdFile() && !applyCustomSize())
        return;
    // The panes are all asked before the first one saves, so a refusal leaves the settings as they
    // were.
    for (auto &panel : dialog_->panels())
        if (!panel->shouldPrint()) {
            showStatus(
                tr("Not printed: the %1 pane stopped the job.").arg(fromStd(panel->panelName())),
                true);
            return;
        }
    // Must come before the option strings are made further down, which read the settings the panes
    // write to.
    for (auto &panel : dialog_->panels())
        (void)panel->saveValuesAndReturnError();

    const std::string queue = currentQueue().toStdString();
    std::string error;
    std::uint64_t total = 0;
    // The whole list is checked before anything is sent: a missing third file must not be
    // discovered after two have been printed.
    for (const Document &document : setup_.documents) {
        if (!CheckDocument(document.file, error)) {
            showStatus(tr("Not printed: %1").arg(fromStd(error)), true);
            return;
        }
        std::error_code ignored;
        total += std::filesystem::file_size(document.file, ignored);
    }
    QList<int> jobs;
    host::DialogJobChoices choices = jobChoices();
    std::string extra;
    // Only the colour mode has to be added by hand; the paper and the sides of a queue without a
    // PPD travel in choices.
    for (const auto &[name, value] : ownOptions())
        if (name == "print-color-mode")
            extra += " " + host::QuoteJobOption(name, value);
    // Large documents take a while to send: a bar shows how far, and Cancel stops it.
    const bool showProgress = total >= kProgressBytes;
    std::uint64_t before = 0; // bytes of the documents already sent
    // Called by SubmitJob during the loop below, so capturing the local variables by reference is
    // fine; it must not be kept beyond this function.
    const UploadProgress progress = [&](std::uint64_t sent, std::uint64_t size) {
        emit uploadProgress(static_cast<qint64>(sent), static_cast<qint64>(size));
        // Counts over all documents: with 3 MB sent and half of a 1 MB document gone, the bar
        // stands at 3.5 × 1000 / 4 = 875.
        if (showProgress && total > 0)
            progress_->setValue(static_cast<int>((before + sent) * 1000 / total));
        // The upload runs on the window's own thread, so this is where repainting and a click on
        // Cancel are handled. The flag is read afterwards, so a click takes effect in the same
        // call.
        QCoreApplication::processEvents();
        return !cancelUpload_;
    };
    if (showProgress) {
        showStatus(tr("Sending to %1…").arg(currentQueue()), false);
        progress_->setValue(0);
        progress_->show();
    }
    // Has to come before the first upload: the event loop runs during it, and a second Print or a
    // change of printer would pull dialog_ away from under the loop.
    setBusy(true);
    for (const Document &document : setup_.documents) {
        // The option string is made anew for each document because the page count can differ.
        choices.documentPages = CountDocumentPages(document.file);
        const std::string options =
            host::DialogJobOptionString(dialog_->host().ppdFile(), *dialog_->host().printSettings(),
                                        choices) +
            extra;
        bool cancelled = false;
        const int job =
            SubmitJob(queue, document.file, document.title, options, error, progress, &cancelled);
        // The first failure ends the run. Earlier documents are already jobs and stay so, hence
        // their number in the text; the window remains open, and a cancellation is not coloured as
        // an error.
        if (job == 0) {
            setBusy(false);
            QString text = cancelled ? tr("Cancelled: the document being sent was not printed.")
                                     : tr("Not printed: %1").arg(fromStd(error));
            if (!jobs.isEmpty())
                text += QLatin1Char(' ') + tr("(%n earlier document(s) were sent.)", "",
                                              static_cast<int>(jobs.size()));
            showStatus(text, !cancelled);
            return;
        }
        std::error_code ignored;
        // Moved on only after the document has gone out, because sent starts again at 0 for the
        // next one.
        before += std::filesystem::file_size(document.file, ignored);
        jobs << job;
    }
    setBusy(false);
    RememberLastUsedPrinter(queue);
    QStringList ids;
    for (const int job : jobs)
        ids << QStringLiteral("%1-%2").arg(currentQueue()).arg(job);
    QString text = tr("Sent to %1: job %2.").arg(currentQueue(), ids.join(QStringLiteral(", ")));
    const std::string *printType = dialog_->host().printSettings()->text(
        std::string(host::kTicketKeyPrefix) + std::string(kPrintTypeSetting));
    if (printType && *printType == kSecurePrintType)
        text += QLatin1Char(' ') +
                tr("It is a secure print job: it waits at the printer until you type your PIN "
                   "there.");
    showStatus(text, false);
    // Comes last, since a receiver may show the status text and close the window.
    emit printed(jobs);
}

void PrintWindow::setBusy(bool busy) {
    // reject() looks at this to tell stopping an upload from closing the window. The Cancel button
    // is left out of the list below, so it still works while the rest is disabled.
    uploading_ = busy;
    // Cleared at the start and at the end, so that a Cancel from one upload cannot stop the next.
    cancelUpload_ = false;
    for (QWidget *widget : std::initializer_list<QWidget *>{printer_, paneList_, pages_, print_,
                                                            saveDefaults_, help_})
        widget->setEnabled(!busy);
    if (!busy) {
        progress_->hide();
        const int panes = dialog_ ? static_cast<int>(dialog_->panels().size()) : 0;
        // The loop above enabled the help button along with the others, but there is help only
        // while a pane is shown.
        help_->setEnabled(currentRow_ >= 1 && currentRow_ <= panes);
    }
}

// Serves both the extra button and, through savePreferences, the main button in preferences mode;
// the result tells the latter whether to close.
bool PrintWindow::saveDefaults() {
    if (!dialog_ || currentQueue().isEmpty()) {
        showStatus(tr("There is no printer to save defaults for."), true);
        return false;
    }
    if (customSizeChosen() && dialog_->host().ppdFile() && !applyCustomSize())
        return false;
    // The panes are not asked whether they would print, as no job is made, but their values must
    // be in the settings before the options are read.
    for (auto &panel : dialog_->panels())
        (void)panel->saveValuesAndReturnError();
    std::vector<std::string> leftOut;
    // JobOptionString is given no jobChoices(), so the copies and pages per sheet of this window
    // are not handed to it.
    auto options = DefaultsToSave(
        host::JobOptionString(dialog_->host().ppdFile(), *dialog_->host().printSettings()),
        leftOut);
    for (auto &option : ownOptions())
        options.push_back(std::move(option));
    std::string error;
    if (!SaveDefaults(currentQueue().toStdString(), options, error)) {
        showStatus(fromStd(error), true);
        return false;
    }
    QString text = tr("Saved as the defaults of %1 for every application.").arg(currentQueue());
    if (!leftOut.empty()) {
        QStringList names;
        for (const std::string &name : leftOut)
            names << fromStd(name);
        text += QLatin1Char(' ') +
                tr("Left out, since it would be stored in the clear: %1.").arg(names.join(", "));
    }
    showStatus(text, false);
    return true;
}

// On failure the window stays open with the reason in the status line.
void PrintWindow::savePreferences() {
    if (saveDefaults())
        accept();
}

void PrintWindow::help() {
    const int panes = dialog_ ? static_cast<int>(dialog_->panels().size()) : 0;
    // The range check protects the index: rows 0 and the last have no pane behind them.
    if (currentRow_ >= 1 && currentRow_ <= panes)
        (void)dialog_->panels()[static_cast<std::size_t>(currentRow_ - 1)]->shouldShowHelp();
}

void PrintWindow::showStatus(const QString &text, bool error) {
    // The empty style sheet takes the red of an earlier error away again.
    status_->setStyleSheet(error ? QStringLiteral("color: #b00020;") : QString());
    status_->setText(text);
}

void PrintWindow::addWindowNotice(const QString &text) {
    // Remembered apart from the current lines, because loadPrinter starts its notices from this
    // list for each printer.
    windowNotices_ << text;
    addNotice(text);
}

void PrintWindow::addNotice(const QString &text) {
    noticeLines_ << text;
    notices_->setText(noticeLines_.join(QLatin1Char('\n')));
    notices_->show();
}

// libcups gives a PPD's texts in UTF-8 whatever the file's encoding.
QString PrintWindow::ppdText(const char *text) {
    // A null pointer gives an empty text, so callers can pass on what libcups returns without a
    // check.
    return text ? QString::fromUtf8(text) : QString();
}

} // namespace qz::qzprint
