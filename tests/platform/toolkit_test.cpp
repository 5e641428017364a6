// The toolkit's own texts in Japanese, the file chooser's size and columns, and where the toolkit
// keeps what it remembers.
#include "layer_fixture.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QSettings>
#include <QTreeView>

#include "platform/chooser_layout.h"
#include "platform/toolkit.h"
#include "support/wav_builder.h"

namespace {

class ToolkitTest : public LayerTest {};

}  // namespace

TEST_F(ToolkitTest, ChooserTextsAndTheirQuestionsAreJapanese)
{
    ASSERT_TRUE(UseJapaneseToolkitTexts()) << "Qt's Japanese translation (qt6-translations-l10n) is missing";
    // Texts the file chooser, its replace and not-found questions and the standard buttons show.
    const struct {
        const char* context;
        const char* english;
    } texts[] = {
        {"QFileDialog", "File &name:"},
        {"QFileDialog", "Look in:"},
        {"QFileDialog", "%1 already exists.\nDo you want to replace it?"},
        {"QFileDialog", "%1\nFile not found.\nPlease verify the correct file name was given."},
        {"QFileSystemModel", "Date Modified"},
        {"QAbstractFileIconProvider", "Folder"},
        {"QColorDialog", "&Basic colors"},
        {"QPlatformTheme", "&Yes"},
        {"QPlatformTheme", "Cancel"},
    };
    for (const auto& t : texts) {
        const QString shown = QCoreApplication::translate(t.context, t.english);
        EXPECT_NE(shown, QString::fromUtf8(t.english)) << t.context << ": " << t.english;
        bool japanese = false;
        for (QChar c : shown) japanese |= c.unicode() >= 0x3000;
        EXPECT_TRUE(japanese) << shown.toStdString();
    }
    EXPECT_EQ(QLocale().language(), QLocale::Japanese);
}

TEST_F(ToolkitTest, TheChooserShowsItsFourColumnsWhole)
{
    ASSERT_TRUE(UseJapaneseToolkitTexts());
    TempDir dir;
    // A long name and a file with a date, so that each column has something of its own to show.
    QFile file(QString::fromStdString(dir.file("ある長めの名前のプロジェクトファイル.sbp")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(123456, 'x'));
    file.close();

    // The chooser remembers its folder when it goes; not in the home of whoever runs the tests.
    SetToolkitStateFolder(dir.path());
    QFileDialog chooser;
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    FitFileChooser(&chooser);
    chooser.setViewMode(QFileDialog::Detail);
    chooser.setDirectory(QString::fromStdString(dir.path()));
    chooser.show();
    auto* tree = chooser.findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_TRUE(tree);
    // The folder is read on another thread; wait until the file is listed.
    QElapsedTimer waited;
    waited.start();
    while (tree->model()->rowCount(tree->rootIndex()) < 1 && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_EQ(tree->model()->rowCount(tree->rootIndex()), 1);
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();

    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE(chooser.width(), room.width());
    EXPECT_LE(chooser.height(), room.height());
    QHeaderView* header = tree->header();
    ASSERT_EQ(header->count(), 4);
    int total = 0;
    for (int column = 0; column < header->count(); ++column) {
        SCOPED_TRACE(column);
        EXPECT_FALSE(header->isSectionHidden(column));
        const QAbstractItemView* view = tree;
        const int needed = std::max(header->sectionSizeHint(column), view->sizeHintForColumn(column));
        if (column > 0) {
            EXPECT_GE(header->sectionSize(column), needed);
        }
        total += header->sectionSize(column);
    }
    // The date as Japanese writes it: year first, whatever the system's locale.
    const QModelIndex date = tree->model()->index(0, 3, tree->rootIndex());
    const QString year = QString::number(QFileInfo(file).lastModified().date().year());
    EXPECT_TRUE(tree->model()->data(date).toString().startsWith(year)) << tree->model()->data(date).toString().toStdString();

    // The name column keeps room for a name, and nothing runs past the view's right edge.
    EXPECT_GE(header->sectionSize(0), 200);
    EXPECT_LE(total, tree->viewport()->width());
}

TEST_F(ToolkitTest, TheToolkitRemembersInTheFolderItIsGiven)
{
    TempDir dir;
    SetToolkitStateFolder(dir.path());
    const QSettings chooser_state(QSettings::UserScope, QStringLiteral("QtProject"));
    EXPECT_EQ(chooser_state.fileName().toStdString(), dir.file("QtProject.conf"));
}
