/*
 * Collects small stateless services for the user interface: file and colour choosers, fonts,
 * vertical text, paths, rectangles and refusal notices. The public file choosers all end in one
 * routine that fills the platform's structure; the string forms lend it a temporary buffer and
 * copy the answer out. Path functions share one search for the last separator, so they agree on
 * where a file name starts. Text is handled as UTF-8 throughout, and cutting or stepping through
 * it does not split a valid character. Failure is reported by a false or empty result rather than
 * by a message.
 */
#include "ui/ui_helpers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/commdlg.h"
#include "platform/winbase.h"
#include "ui/message_loop.h"

namespace {

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Bytes of the character at p, given the bytes left: the whole UTF-8 sequence, 1 for a byte that
// starts no valid sequence, 0 when a valid sequence is cut off by the end.
int CharacterBytes(const unsigned char* p, int left)
{
    unsigned char lead = p[0];
    int need;
    if (lead < 0x80)
        return 1;
    // C0 and C1 could only start overlong forms and F5 upwards lies beyond Unicode, so those bytes
    // count as single characters, like a stray continuation byte.
    if (lead >= 0xC2 && lead <= 0xDF)
        need = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        need = 3;
    else if (lead >= 0xF0 && lead <= 0xF4)
        need = 4;
    else
        return 1;
    for (int i = 1; i < need; ++i) {
        // The end is tested before the byte is read. E3 81 with two bytes left gives 0, while C3
        // 41 gives 1 because 41 continues nothing.
        if (i >= left)
            return 0;
        if (!IsContinuation(p[i]))
            return 1;
    }
    return need;
}

// Index just past the last slash or backslash, 0 when there is none, and length when the path ends
// in one. Scanning bytes is enough because UTF-8 never uses these two values inside a longer
// character.
size_t FileNameStart(const char* path, size_t length)
{
    size_t start = 0;
    for (size_t i = 0; i < length; ++i)
        if (path[i] == '/' || path[i] == '\\')
            start = i + 1;
    return start;
}

constexpr size_t CHOOSER_TEXT_BYTES = 255;  // of the filter and of the default extension
constexpr DWORD FILE_TITLE_BYTES = 260;
constexpr DWORD CHOOSER_HOOK_FLAG = 0x00000020;  // OFN_ENABLEHOOK
constexpr size_t LONG_PATH_BYTES = 4096;         // PATH_MAX, for the string forms
constexpr size_t PROGRAM_PATH_LIMIT_BYTES = 1 << 16;

// The first bytes of text, at most limit, cut before a UTF-8 character that would not fit whole.
size_t CutLength(const char* text, size_t limit)
{
    size_t n = std::strlen(text);
    if (n <= limit)
        return n;
    n = limit;
    // text[n] is the first byte left out. If a three-byte character occupies 254 to 256 and the
    // limit is 255, n steps back to 254 and the whole character goes.
    while (n > 0 && IsContinuation(static_cast<unsigned char>(text[n])))
        --n;
    return n;
}

// "desc|pattern|" becomes "desc\0pattern\0\0": the zero fill supplies the closing NULs.
std::vector<char> FilterList(const char* filter)
{
    // The two extra bytes stay zero even when the text fills all 255, so the list is still closed
    // by a double NUL.
    std::vector<char> list(CHOOSER_TEXT_BYTES + 2, '\0');
    size_t n = CutLength(filter, CHOOSER_TEXT_BYTES);
    for (size_t i = 0; i < n; ++i)
        list[i] = filter[i] == '|' ? '\0' : filter[i];
    return list;
}

bool RunFileChooser(bool save, HWND owner, const char* filter, const char* default_ext, char* path,
                    size_t capacity, FILE_CHOOSER_HOOK hook)
{
    if (!path || capacity == 0)
        return false;
    // An empty buffer means the dialog opens with no suggested name, and whatever the caller had
    // in path is lost even on cancel.
    path[0] = '\0';
    std::vector<char> filters;
    if (filter)
        filters = FilterList(filter);
    std::string extension;
    if (default_ext)
        extension.assign(default_ext, CutLength(default_ext, CHOOSER_TEXT_BYTES));
    char title[FILE_TITLE_BYTES] = {};

    // The structure only points at filters, extension, title and path, so these must all outlive
    // the dialog call below.
    OPENFILENAMEA ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filter ? filters.data() : nullptr;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = path;
    // A bigger buffer than DWORD can say is as good as the largest it can.
    ofn.nMaxFile = static_cast<DWORD>(std::min<size_t>(capacity, 0xFFFFFFFFu));
    ofn.lpstrFileTitle = title;
    ofn.nMaxFileTitle = FILE_TITLE_BYTES;
    ofn.lpstrInitialDir = nullptr;
    ofn.lpstrTitle = nullptr;
    ofn.lpstrDefExt = default_ext ? extension.c_str() : nullptr;
    ofn.Flags = save ? (OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_EXPLORER)
                     : (OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_EXPLORER);
    if (hook) {
        ofn.lpfnHook = reinterpret_cast<void*>(hook);
        ofn.Flags |= CHOOSER_HOOK_FLAG;
    }
    BOOL chosen = save ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn);
    // A failed call may leave something in the buffer; clearing it keeps the rule that false
    // always comes with an empty path.
    if (!chosen || path[0] == '\0') {
        path[0] = '\0';
        return false;
    }
    return true;
}

bool RunFileChooser(bool save, HWND owner, const char* filter, const char* default_ext, std::string* path)
{
    if (!path)
        return false;
    std::vector<char> buffer(LONG_PATH_BYTES, '\0');
    bool chosen = RunFileChooser(save, owner, filter, default_ext, buffer.data(), buffer.size(), nullptr);
    path->assign(chosen ? buffer.data() : "");
    return chosen;
}

// The program's full path; "" when the platform cannot tell it.
std::string ProgramPath(HINSTANCE instance)
{
    // The platform refuses rather than cuts a path too long for the buffer, so grow until it fits.
    for (size_t size = MAX_PATH; size <= PROGRAM_PATH_LIMIT_BYTES; size *= 2) {
        std::vector<char> buffer(size, '\0');
        DWORD n = GetModuleFileNameA(instance, buffer.data(), static_cast<DWORD>(size));
        // A length equal to the size would mean a cut path, so only a shorter one is accepted.
        // With MAX_PATH at 260 the sizes run 260, 520 and so on up to 33280.
        if (n > 0 && n < size)
            return std::string(buffer.data(), n);
    }
    return std::string();
}

}  // namespace

bool ChooseOpenFile(HWND owner, const char* filter, const char* default_ext, char* path, size_t capacity,
                    FILE_CHOOSER_HOOK hook)
{
    return RunFileChooser(false, owner, filter, default_ext, path, capacity, hook);
}

bool ChooseSaveFile(HWND owner, const char* filter, const char* default_ext, char* path, size_t capacity,
                    FILE_CHOOSER_HOOK hook)
{
    return RunFileChooser(true, owner, filter, default_ext, path, capacity, hook);
}

bool ChooseOpenFile(HWND owner, const char* filter, const char* default_ext, std::string* path)
{
    return RunFileChooser(false, owner, filter, default_ext, path);
}

bool ChooseSaveFile(HWND owner, const char* filter, const char* default_ext, std::string* path)
{
    return RunFileChooser(true, owner, filter, default_ext, path);
}

// A given custom_colours must have 16 entries, which the dialog may change; without it a throwaway
// white palette is used. On cancel *colour keeps its value.
bool ChooseColour(HWND owner, COLORREF* colour, COLORREF* custom_colours)
{
    if (!colour)
        return false;
    COLORREF white[16];
    for (COLORREF& c : white)
        c = RGB(255, 255, 255);
    CHOOSECOLORA cc;
    cc.hwndOwner = owner;
    cc.rgbResult = *colour;
    cc.lpCustColors = custom_colours ? custom_colours : white;
    cc.Flags = CC_RGBINIT;
    if (!ChooseColorA(&cc))
        return false;
    *colour = cc.rgbResult;
    return true;
}

// A positive height is the cell height, a negative one the character height; width 0 lets the
// system choose. The caller owns the font and must delete it.
HFONT MakeFont(int cell_height, bool bold, bool italic, const char* face)
{
    return CreateFontA(cell_height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, italic ? TRUE : FALSE, FALSE, FALSE,
                       DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE, face);
}

void DrawVerticalText(HDC dc, int x, int y, const char* text, int length_bytes)
{
    if (!text)
        return;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    int used = 0;
    while (used < length_bytes && p[used] != '\0') {
        int n = CharacterBytes(p + used, length_bytes - used);
        // A character cut off by length_bytes ends the drawing instead of appearing as broken
        // bytes.
        if (n == 0)
            break;
        SIZE extent;
        if (!GetTextExtentPoint32A(dc, text + used, n, &extent))
            return;
        TextOutA(dc, x, y, text + used, n);
        // Each character moves down by its own measured height, while x stays the same, so the
        // characters share a left edge.
        y += extent.cy;
        used += n;
    }
}

bool FileExists(const char* path)
{
    if (!path || !*path)
        return false;
    // Only a regular file is opened at all: opening a device can have effects of its own. The open
    // does not block, should the name have turned into a pipe in between.
    struct stat before;
    if (stat(path, &before) != 0 || !S_ISREG(before.st_mode))
        return false;
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    // The name may have been replaced since the first check, so the opened descriptor itself
    // decides.
    struct stat st;
    bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    close(fd);
    return regular;
}

bool FileExists(const std::string& path) { return FileExists(path.c_str()); }

std::string PathBesideProgram(const std::string& file_name, HINSTANCE instance)
{
    std::string program = ProgramPath(instance);
    if (program.empty())
        return std::string();
    // The separator stays in the prefix: "/opt/app/prog" gives start 9, hence "/opt/app/" plus the
    // file name.
    return program.substr(0, FileNameStart(program.data(), program.size())) + file_name;
}

// The buffer holds the file name on entry and the full path on success. When the path and its NUL
// do not fit, the buffer is left unchanged.
bool PathBesideProgram(char* buffer, size_t capacity, HINSTANCE instance)
{
    if (!buffer || capacity == 0)
        return false;
    std::string path = PathBesideProgram(std::string(buffer, strnlen(buffer, capacity)), instance);
    if (path.empty() || path.size() + 1 > capacity)
        return false;
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return true;
}

void StripDirectory(char* path)
{
    if (!path)
        return;
    size_t length = std::strlen(path);
    size_t start = FileNameStart(path, length);
    // The ranges overlap, hence memmove; the extra byte carries the NUL. For "a/b.wav", start is 2
    // and 6 bytes move.
    if (start > 0)
        std::memmove(path, path + start, length - start + 1);
}

void StripDirectory(std::string* path)
{
    if (!path)
        return;
    size_t start = FileNameStart(path->data(), path->size());
    if (start > 0)
        path->erase(0, start);
}

bool ScreenToClientRect(HWND window, RECT* rect)
{
    if (!rect || !IsWindow(window))
        return false;
    POINT top_left{rect->left, rect->top};
    POINT bottom_right{rect->right, rect->bottom};
    // Both corners are converted in copies first, so a failure leaves the caller's rectangle
    // untouched.
    if (!ScreenToClient(window, &top_left) || !ScreenToClient(window, &bottom_right))
        return false;
    rect->left = top_left.x;
    rect->top = top_left.y;
    rect->right = bottom_right.x;
    rect->bottom = bottom_right.y;
    return true;
}

// SendMessageA returns only after the frame has handled the text, so the pointer need only last
// for the call. Without a frame there is just the beep.
void Refuse(const std::string& reason)
{
    MessageBeep(MB_SIMPLE_BEEP);
    // The frame's WM_USER takes a text for the status bar whatever the wParam.
    if (HWND frame = FrameWindow())
        SendMessageA(frame, WM_USER, STATUS_TEXT_REASON, reinterpret_cast<LPARAM>(reason.c_str()));
}
