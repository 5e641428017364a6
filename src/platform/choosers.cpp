// The file and colour choosers: Qt's own dialogs run modally on the layer's queue, or queued answers
// in test mode, both under the same rules (default extension, replace question, current folder).
#include <QColorDialog>
#include <QFileDialog>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/chooser_layout.h"
#include "platform/dialog_internal.h"
#include "platform/top_host.h"

namespace layer {

// Turns the text Qt shows for a file back into the bytes of its name on disk. The text is returned
// as it stands when it names something that exists. It is also returned when no entry of the
// folder matches, as with a new file to be saved, or when several entries decode alike and picking
// one would be a guess.
std::string DiskNameOf(const QString& chosen)
{
    const std::string utf8 = chosen.toUtf8().toStdString();
    struct stat info;
    if (utf8.empty() || ::stat(utf8.c_str(), &info) == 0)
        return utf8;
    // A name whose bytes are no UTF-8 (Latin-1 names unpacked from an archive) reaches us
    // decoded with replacement characters, and would name no file: the folder's entry that
    // decodes to the same text is the file meant, when there is exactly one.
    const size_t slash = utf8.rfind('/');
    if (slash == std::string::npos)
        return utf8;
    // With "/x" the slash is at 0, so the folder to read is "/"; the return below then joins ""
    // rather than "/" to avoid "//x".
    const std::string folder = slash == 0 ? "/" : utf8.substr(0, slash);
    const QString wanted = chosen.mid(chosen.lastIndexOf(QLatin1Char('/')) + 1);
    std::string found;
    int matches = 0;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            // The entry is decoded as UTF-8 just for the comparison; the raw bytes in name are
            // what gets returned, since only they open the file.
            if (QString::fromUtf8(name.c_str()) == wanted) {
                found = name;
                ++matches;
            }
        }
        ::closedir(dir);
    }
    return matches == 1 ? (slash == 0 ? "" : folder) + "/" + found : utf8;
}
namespace {

std::string CurrentDirectory()
{
    std::vector<char> buffer(4096);
    for (;;) {
        if (getcwd(buffer.data(), buffer.size()))
            return buffer.data();
        // ERANGE alone means the buffer was too small, so other errors give up at once. The size
        // doubles from 4096, and the last one tried is 2 MiB; the result is then empty.
        if (errno != ERANGE || buffer.size() > (1u << 20))
            return std::string();
        buffer.resize(buffer.size() * 2);
    }
}

bool IsRegularFile(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsFolder(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Index of the first byte after the last slash: 3 for "/a/b.txt", 0 for a bare name, and the
// length of the path when it ends in a slash.
size_t NameStart(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

// "/a/b" gives "/a" and "/b" gives "/", while a name without a slash gives an empty string, which
// callers must tell apart from the root.
std::string FolderOf(const std::string& path)
{
    size_t start = NameStart(path);
    if (start == 0)
        return std::string();
    return start == 1 ? std::string("/") : path.substr(0, start - 1);
}

// A name typed without an extension gets "." and the default extension.
std::string WithDefaultExtension(const std::string& path, const std::string& ext)
{
    if (ext.empty())
        return path;
    // Only the last part is searched for a dot, so "/my.dir/song" still gets the extension. A
    // leading or trailing dot counts too: ".song" and "song." stay as they are.
    std::string name = path.substr(NameStart(path));
    if (name.empty() || name.find('.') != std::string::npos)
        return path;
    return path + "." + ext;
}

// Splits a list of NUL-terminated strings, taken in pairs of description and patterns, which an
// empty string ends. The caller's list must have that final extra NUL, as nothing else bounds the
// reading.
std::vector<std::pair<std::string, std::string>> ParseFilters(const char* list)
{
    std::vector<std::pair<std::string, std::string>> out;
    if (!list)
        return out;
    const char* p = list;
    while (*p) {
        std::string description = p;
        p += description.size() + 1;
        std::string patterns = p;
        out.emplace_back(description, patterns);
        // An empty pattern string is taken as the end of the list; stepping past it could read
        // beyond the caller's memory.
        if (!*p)
            break;
        p += patterns.size() + 1;
    }
    return out;
}

// Qt reads the patterns from the parentheses at the end of a filter's text, separated by spaces.
// "Wave" with "*.wav;*.aif" becomes "Wave (*.wav *.aif)", whereas a description that already ends
// in parentheses is used alone.
QString QtFilter(const std::pair<std::string, std::string>& f)
{
    QString description = QString::fromUtf8(f.first.c_str()).trimmed();
    if (description.endsWith(QLatin1Char(')')) && description.contains(QLatin1Char('(')))
        return description;
    QString patterns = QString::fromUtf8(f.second.c_str());
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    return description + QStringLiteral(" (") + patterns.simplified() + QLatin1Char(')');
}

// Fills the caller's fields with the chosen path; false when it does not fit (nothing is cut).
bool Deliver(OPENFILENAMEA* ofn, const std::string& path)
{
    // The buffer must also hold the final NUL, so a path of 260 bytes needs nMaxFile of at least
    // 261. The second limit keeps both offsets below within a WORD.
    if (path.size() + 1 > ofn->nMaxFile || path.size() > 0xFFFF) {
        ofn->lpstrFile[0] = '\0';
        return false;
    }
    std::memcpy(ofn->lpstrFile, path.c_str(), path.size() + 1);
    size_t name = NameStart(path);
    size_t dot = path.find_last_of('.');
    ofn->nFileOffset = static_cast<WORD>(name);
    // Offset of the first byte after the dot: 5 for "/a/b.txt". A dot before the name belongs to a
    // folder and gives 0.
    ofn->nFileExtension = static_cast<WORD>(dot != std::string::npos && dot >= name ? dot + 1 : 0);
    if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > 0) {
        std::string title = path.substr(name);
        if (title.size() + 1 <= ofn->nMaxFileTitle)
            std::memcpy(ofn->lpstrFileTitle, title.c_str(), title.size() + 1);
        else
            ofn->lpstrFileTitle[0] = '\0';
    }
    if (!(ofn->Flags & OFN_NOCHANGEDIR)) {
        std::string folder = FolderOf(path);
        if (!folder.empty() && chdir(folder.c_str()) != 0) {
            // The choice stands even when the folder cannot become the current one.
        }
    }
    return true;
}

// Both public file functions end here. Test answers and the real dialog each leave their choice in
// chosen, where empty stands for a cancel, and the shared end records it and fills the caller's
// structure.
BOOL RunFileChooser(OPENFILENAMEA* ofn, bool save)
{
    EnsureLayer();
    EnsureDialogTestReset();
    if (!ofn || !ofn->lpstrFile || ofn->nMaxFile == 0)
        return FALSE;
    layer_test::FILE_CHOOSER_RECORD rec;
    rec.owner = ofn->hwndOwner;
    rec.save = save;
    rec.filters = ParseFilters(ofn->lpstrFilter);
    // Copied before the dialog runs, because an accepted choice overwrites nFilterIndex in the
    // caller's structure.
    rec.filter_index = ofn->nFilterIndex;
    rec.default_ext = ofn->lpstrDefExt ? ofn->lpstrDefExt : "";
    rec.flags = ofn->Flags;
    rec.start_dir = (ofn->lpstrInitialDir && *ofn->lpstrInitialDir) ? ofn->lpstrInitialDir : CurrentDirectory();

    std::string chosen;
    if (TestMode()) {
        // Each refusal takes another queued answer, so the loop ends with an accepted path, an
        // empty one (cancel) or an exhausted queue, which is reported as a test failure.
        for (;;) {
            FILE_ANSWER a;
            if (!TakeFileAnswer(&a)) {
                TestFailure(std::string(save ? "save" : "open") + " file chooser opened with no answer queued");
                break;
            }
            if (a.path.empty())
                break;
            std::string path = a.path[0] == '/' ? a.path : rec.start_dir + "/" + a.path;
            path = WithDefaultExtension(path, rec.default_ext);
            // Tested after the extension is added: "song" with default "wav" asks about
            // "song.wav", the file that would really be written.
            bool exists = IsRegularFile(path);
            // What the chooser refuses keeps it open: the next answer is taken.
            if ((ofn->Flags & OFN_PATHMUSTEXIST) && !IsFolder(FolderOf(path)))
                continue;
            if (!save && (ofn->Flags & OFN_FILEMUSTEXIST) && !exists)
                continue;
            if (save && (ofn->Flags & OFN_OVERWRITEPROMPT) && exists) {
                rec.replace_asked = true;
                if (!a.replace)
                    continue;
            }
            chosen = path;
            break;
        }
    } else if (ApplicationReady()) {
        HWND top = OwnerTopLevel(ofn->hwndOwner);
        WND* o = FromHandle(top);
        QFileDialog dlg(o ? o->host : nullptr);
        dlg.setOption(QFileDialog::DontUseNativeDialog);
        FitFileChooser(&dlg);
        if (ofn->lpstrTitle)
            dlg.setWindowTitle(QString::fromUtf8(ofn->lpstrTitle));
        dlg.setDirectory(QString::fromUtf8(rec.start_dir.c_str()));
        QStringList filters;
        for (const auto& f : rec.filters)
            filters << QtFilter(f);
        if (!filters.isEmpty()) {
            dlg.setNameFilters(filters);
            // nFilterIndex counts from 1. With three filters, 2 selects the second, 0 falls back
            // to the first and 9 to the last.
            int index = std::clamp<int>(int(ofn->nFilterIndex) - 1, 0, int(filters.size()) - 1);
            dlg.selectNameFilter(filters[index]);
        }
        if (!rec.default_ext.empty()) {
            dlg.setDefaultSuffix(QString::fromUtf8(rec.default_ext.c_str()));
            // As the system's chooser does: a name typed without an extension takes the one of
            // the filter chosen ("*.flac"), the default extension only under a filter without one.
            const std::vector<std::pair<std::string, std::string>> pairs = rec.filters;
            const QString fallback = QString::fromUtf8(rec.default_ext.c_str());
            QObject::connect(&dlg, &QFileDialog::filterSelected, &dlg, [&dlg, pairs, fallback, filters](const QString& f) {
                // filters and pairs were built in the same order, so a position in one serves for
                // the other.
                const qsizetype i = filters.indexOf(f);
                QString ext = fallback;
                if (i >= 0) {
                    const QString first = QString::fromUtf8(pairs[size_t(i)].second.c_str()).section(QLatin1Char(';'), 0, 0).trimmed();
                    // "*.flac;*.fla" yields "flac". A second star, as in "*.*", or nothing after
                    // the dot names no single extension, so the fallback stays.
                    if (first.startsWith(QLatin1String("*.")) && first.size() > 2 && first.indexOf(QLatin1Char('*'), 1) < 0)
                        ext = first.mid(2);
                }
                dlg.setDefaultSuffix(ext);
            });
        }
        if (save) {
            dlg.setAcceptMode(QFileDialog::AcceptSave);
            dlg.setFileMode(QFileDialog::AnyFile);
            if (!(ofn->Flags & OFN_OVERWRITEPROMPT))
                dlg.setOption(QFileDialog::DontConfirmOverwrite);
        } else {
            dlg.setAcceptMode(QFileDialog::AcceptOpen);
            dlg.setFileMode(QFileDialog::ExistingFile);
        }
        if (ofn->lpstrFile[0])
            dlg.selectFile(QString::fromUtf8(ofn->lpstrFile));
        dlg.setWindowModality(Qt::ApplicationModal);
        bool done = false;
        // Closing the dialog only sets the flag; the empty message gives the queue something to
        // deliver, so that a loop waiting on it wakes and tests done.
        QObject::connect(&dlg, &QDialog::finished, [&done](int) {
            done = true;
            PostMessageA(nullptr, WM_NULL, 0, 0);
        });
        dlg.show();
        RunModalLoop(top, [&done] { return done; });
        if (dlg.result() == QDialog::Accepted && !dlg.selectedFiles().isEmpty()) {
            chosen = DiskNameOf(dlg.selectedFiles().front());
            // Handed back counting from 1, as it came in; a filter text not found in the list
            // leaves the caller's index alone.
            int index = int(filters.indexOf(dlg.selectedNameFilter()));
            if (index >= 0)
                ofn->nFilterIndex = DWORD(index + 1);
        }
        ReactivateAfterModal(top);
    }
    // Recorded before delivery, so a path too long for the caller's buffer still shows in the
    // record although the call returns FALSE.
    rec.result = chosen;
    AddFileChooserRecord(rec);
    if (chosen.empty())
        return FALSE;
    return Deliver(ofn, chosen) ? TRUE : FALSE;
}

// A COLORREF holds red in its lowest byte, so pure red is 0x0000FF; going through the channel
// macros keeps red and blue from being swapped. Alpha is dropped on the way back.
QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
COLORREF FromQColor(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

}  // namespace
}  // namespace layer

using namespace layer;

BOOL GetOpenFileNameA(OPENFILENAMEA* ofn) { return RunFileChooser(ofn, false); }
BOOL GetSaveFileNameA(OPENFILENAMEA* ofn) { return RunFileChooser(ofn, true); }

// Follows the same course as the file chooser: a queued answer in test mode, otherwise a modal Qt
// dialog. The caller's structure is written only when a colour is accepted.
BOOL ChooseColorA(CHOOSECOLORA* cc)
{
    EnsureLayer();
    EnsureDialogTestReset();
    if (!cc)
        return FALSE;
    // Without CC_RGBINIT the value in rgbResult is ignored and the chooser starts at black; the
    // mask clears the top byte, which is no part of the colour.
    COLORREF start = (cc->Flags & CC_RGBINIT) ? (cc->rgbResult & 0xFFFFFF) : RGB(0, 0, 0);
    if (TestMode()) {
        layer_test::COLOUR_CHOOSER_RECORD rec;
        rec.owner = cc->hwndOwner;
        rec.start = start;
        rec.flags = cc->Flags;
        // lpCustColors carries no length: a caller that sets it must supply 16 entries, which are
        // read here and, in the real dialog, also written.
        if (cc->lpCustColors)
            rec.custom.assign(cc->lpCustColors, cc->lpCustColors + 16);
        AddColourChooserRecord(rec);
        COLOUR_ANSWER a;
        if (!TakeColourAnswer(&a)) {
            TestFailure("colour chooser opened with no answer queued");
            return FALSE;
        }
        if (a.cancel)
            return FALSE;
        cc->rgbResult = a.colour;
        return TRUE;
    }
    if (!ApplicationReady())
        return FALSE;
    HWND top = OwnerTopLevel(cc->hwndOwner);
    WND* o = FromHandle(top);
    // Qt keeps one set of custom colours for every dialog: give it the caller's each time.
    for (int i = 0; i < 16; ++i)
        QColorDialog::setCustomColor(i, cc->lpCustColors ? ToQColor(cc->lpCustColors[i]) : QColor(Qt::white));
    QColorDialog dlg(ToQColor(start), o ? o->host : nullptr);
    dlg.setOption(QColorDialog::DontUseNativeDialog);
    dlg.setWindowModality(Qt::ApplicationModal);
    bool done = false;
    QObject::connect(&dlg, &QDialog::finished, [&done](int) {
        done = true;
        PostMessageA(nullptr, WM_NULL, 0, 0);
    });
    dlg.show();
    RunModalLoop(top, [&done] { return done; });
    ReactivateAfterModal(top);
    if (dlg.result() != QDialog::Accepted)
        return FALSE;
    cc->rgbResult = FromQColor(dlg.selectedColor());
    // The user may have changed the custom colours in the dialog, and Qt's shared set is
    // overwritten at the next call, so they are copied back to the caller here.
    if (cc->lpCustColors)
        for (int i = 0; i < 16; ++i)
            cc->lpCustColors[i] = FromQColor(QColorDialog::customColor(i));
    return TRUE;
}
