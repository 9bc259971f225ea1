// The dialog's Japanese translation: every text the sources hand to tr() has a finished
// translation (lupdate run over the sources now), and the window built under the Japanese
// translator shows no English text of its own. Qt's own Japanese texts load beside it.
#include "print_window.h"

#include <ui_qt.h>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QXmlStreamReader>

#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

namespace qp = qz::qzprint;

namespace {

const QString kSourceDir = QStringLiteral(QZ_SOURCE_DIR "/qzprint");

struct Message {
    QString context;
    QString source;
    bool finished = false;
};

std::vector<Message> readCatalog(const QString &file) {
    std::vector<Message> out;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return out;
    QXmlStreamReader xml(&in);
    QString context;
    while (!xml.atEnd()) {
        if (!xml.readNextStartElement())
            continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("message")) {
            out.push_back({context, {}, false});
        } else if (xml.name() == QLatin1String("source") && !out.empty()) {
            out.back().source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation") && !out.empty()) {
            const QString type = xml.attributes().value(QLatin1String("type")).toString();
            const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            out.back().finished = type.isEmpty() && !text.trimmed().isEmpty();
        }
    }
    return out;
}

TEST(QzprintTranslation, EveryTextOfTheSourcesHasAJapaneseTranslation) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString catalog = dir.filePath("qzprint_ja.ts");
    ASSERT_TRUE(QFile::copy(kSourceDir + "/translations/qzprint_ja.ts", catalog));
    QFile::setPermissions(catalog, QFile::ReadOwner | QFile::WriteOwner);
    const std::size_t committed = readCatalog(catalog).size();

    // lupdate merges what the sources say now into a copy of the committed catalog: a new or
    // changed text comes in unfinished, a text no longer used goes.
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<std::string> args = {QZ_LUPDATE, "-silent", "-no-obsolete", "-locations",
                                         "none"};
        for (const char *source :
             {"cups_printing.cpp", "print_window.cpp", "print_window.h", "main.cpp"})
            args.push_back((kSourceDir + "/" + source).toStdString());
        args.push_back("-ts");
        args.push_back(catalog.toStdString());
        std::vector<char *> argv;
        for (std::string &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "lupdate failed";

    const auto messages = readCatalog(catalog);
    EXPECT_GT(messages.size(), 40u);
    EXPECT_EQ(messages.size(), committed) << "the catalog holds exactly the sources' texts";
    for (const Message &m : messages)
        EXPECT_TRUE(m.finished) << m.context.toStdString() << ": \"" << m.source.toStdString()
                                << "\" has no Japanese translation";
}

// Every text the window shows of its own, whether its row is shown now or not.
QStringList windowTexts(QWidget &window) {
    QStringList texts{window.windowTitle()};
    for (QLabel *label : window.findChildren<QLabel *>())
        if (label->objectName() != "notices") // CUPS's own reason is quoted there
            texts << label->text();
    for (QAbstractButton *button : window.findChildren<QAbstractButton *>())
        texts << button->text();
    for (QGroupBox *box : window.findChildren<QGroupBox *>())
        texts << box->title();
    for (QComboBox *combo : window.findChildren<QComboBox *>())
        if (combo->objectName() != "printer")
            for (int i = 0; i < combo->count(); ++i)
                texts << combo->itemText(i);
    for (QListWidget *list : window.findChildren<QListWidget *>())
        for (int i = 0; i < list->count(); ++i)
            texts << list->item(i)->text();
    for (QTreeWidget *tree : window.findChildren<QTreeWidget *>()) {
        for (int c = 0; c < tree->columnCount(); ++c)
            texts << tree->headerItem()->text(c);
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            for (int c = 0; c < tree->columnCount(); ++c)
                texts << (*it)->text(c);
    }
    texts.removeAll(QString());
    return texts;
}

TEST(QzprintTranslation, TheWindowUnderTheJapaneseTranslatorShowsNoEnglish) {
    ASSERT_TRUE(qp::InstallTranslations(QLocale(QLocale::Japanese, QLocale::Japan)));
    EXPECT_EQ(QCoreApplication::translate("qz::qzprint::PrintWindow", "Print"),
              QString::fromUtf8("印刷"));
    // Qt's own texts (the standard buttons of message boxes) come in Japanese too.
    EXPECT_NE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"))
        << "qtbase_ja.qm (qt6-translations-l10n) is not installed";

    qp::PrintWindowSetup setup;
    setup.documents.push_back({"/tmp/report.pdf", "report.pdf"});
    qp::PrintWindow window(std::move(setup));
    window.show();
    auto *list = window.findChild<QListWidget *>("panes");
    ASSERT_NE(list, nullptr);
    list->setCurrentRow(list->count() - 1); // the summary fills its rows when shown
    QApplication::processEvents();

    const QStringList texts = windowTexts(window);
    EXPECT_GT(texts.size(), 25);
    // Words of Latin letters that may stay: units, paper names, the file's own name.
    const QStringList allowed = {"mm", "A4", "A3", "A5", "PPD", "CUPS", "report", "pdf"};
    static const QRegularExpression word(QStringLiteral("[A-Za-z][A-Za-z0-9]*"));
    for (const QString &text : texts)
        for (auto it = word.globalMatch(text); it.hasNext();) {
            const QString w = it.next().captured();
            EXPECT_TRUE(allowed.contains(w))
                << "English left in \"" << text.toStdString() << "\": " << w.toStdString();
        }
}

} // namespace

int main(int argc, char **argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // No scheduler: the window is built without printers, quickly and the same everywhere.
    setenv("CUPS_SERVER", "/nonexistent/qzprint-translation-test.sock", 1);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    qz::platform::ui::QtToolkit kit;
    qz::platform::ui::setApplicationToolkit(&kit);
    const int status = RUN_ALL_TESTS();
    qz::platform::ui::setApplicationToolkit(nullptr);
    return status;
}
