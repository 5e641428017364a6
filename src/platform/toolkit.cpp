#include "platform/toolkit.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLibraryInfo>
#include <QLocale>
#include <QScreen>
#include <QSettings>
#include <QTranslator>
#include <QTreeView>

#include <algorithm>
#include <cstring>

#include "platform/chooser_layout.h"

namespace {

// Room the chooser asks for at least: four columns of Japanese headers and dates beside the
// folder list.
constexpr int CHOOSER_MIN_WIDTH = 900;
constexpr int CHOOSER_MIN_HEIGHT = 540;

// Qt 6 asks for the chooser's type column under a context that its Japanese catalogue does not
// have yet (it still has the words under none); these few words fill the gap.
class FILE_TYPE_WORDS : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        if (!context || !source || std::strcmp(context, "QAbstractFileIconProvider") != 0) return QString();
        static const struct {
            const char* english;
            const char* japanese;
        } words[] = {
            {"Folder", "フォルダー"}, {"File Folder", "フォルダー"}, {"Drive", "ドライブ"},
            {"Unknown", "不明"},      {"Alias", "エイリアス"},     {"Shortcut", "ショートカット"},
        };
        for (const auto& w : words) {
            if (std::strcmp(source, w.english) == 0) return QString::fromUtf8(w.japanese);
        }
        return QString();
    }
};

constexpr int DATE_COLUMN = 3;

// Qt writes the chooser's dates in the system's locale; the program's locale (Japanese, once
// UseJapaneseToolkitTexts has run) writes them here, as it writes every other text there.
class DATES_IN_PROGRAM_LOCALE : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::DisplayRole && index.column() == DATE_COLUMN) {
            if (auto* files = qobject_cast<QFileSystemModel*>(sourceModel()))
                return QLocale().toString(files->lastModified(mapToSource(index)), QLocale::ShortFormat);
        }
        return QIdentityProxyModel::data(index, role);
    }
};

}  // namespace

bool UseJapaneseToolkitTexts()
{
    if (!QCoreApplication::instance()) return false;
    const QLocale japanese(QLocale::Japanese, QLocale::Japan);
    QLocale::setDefault(japanese);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    bool found = false;
    for (const char* catalogue : {"qtbase", "qtmultimedia"}) {
        auto* translator = new QTranslator(QCoreApplication::instance());
        if (translator->load(japanese, QString::fromLatin1(catalogue), QStringLiteral("_"), folder)) {
            QCoreApplication::installTranslator(translator);
            found = true;
        } else {
            delete translator;
        }
    }
    if (found) QCoreApplication::installTranslator(new FILE_TYPE_WORDS(QCoreApplication::instance()));
    return found;
}

void SetToolkitStateFolder(const std::string& folder)
{
    const QString path = QString::fromUtf8(folder.c_str());
    // Native and INI are the same files on this system; both, so neither can slip out.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, path);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, path);
}

void FitFileChooser(QFileDialog* chooser)
{
    if (!chooser) return;
    chooser->setProxyModel(new DATES_IN_PROGRAM_LOCALE(chooser));
    if (auto* tree = chooser->findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = tree->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    QScreen* screen = chooser->parentWidget() ? chooser->parentWidget()->screen() : QGuiApplication::primaryScreen();
    QSize size(std::max(chooser->sizeHint().width(), CHOOSER_MIN_WIDTH),
               std::max(chooser->sizeHint().height(), CHOOSER_MIN_HEIGHT));
    if (screen) {
        const QRect room = screen->availableGeometry();
        size = size.boundedTo(QSize(room.width() * 9 / 10, room.height() * 9 / 10));
    }
    chooser->resize(size);
}
