#include "ui/ui_helpers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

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
    if (lead >= 0xC2 && lead <= 0xDF)
        need = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        need = 3;
    else if (lead >= 0xF0 && lead <= 0xF4)
        need = 4;
    else
        return 1;
    for (int i = 1; i < need; ++i) {
        if (i >= left)
            return 0;
        if (!IsContinuation(p[i]))
            return 1;
    }
    return need;
}

size_t FileNameStart(const char* path, size_t length)
{
    size_t start = 0;
    for (size_t i = 0; i < length; ++i)
        if (path[i] == '/' || path[i] == '\\')
            start = i + 1;
    return start;
}

}  // namespace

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
        if (n == 0)
            break;
        SIZE extent;
        if (!GetTextExtentPoint32A(dc, text + used, n, &extent))
            return;
        TextOutA(dc, x, y, text + used, n);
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
    struct stat st;
    bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    close(fd);
    return regular;
}

bool FileExists(const std::string& path) { return FileExists(path.c_str()); }

void StripDirectory(char* path)
{
    if (!path)
        return;
    size_t length = std::strlen(path);
    size_t start = FileNameStart(path, length);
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
    if (!ScreenToClient(window, &top_left) || !ScreenToClient(window, &bottom_right))
        return false;
    rect->left = top_left.x;
    rect->top = top_left.y;
    rect->right = bottom_right.x;
    rect->bottom = bottom_right.y;
    return true;
}
