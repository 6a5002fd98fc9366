// A small helper for tests across processes: finds the running program's
// dialog and reports or changes what it shows. One command per run:
//   probe text <id>      the control's text (WM_GETTEXT)
//   probe enabled <id>   1 or 0
//   probe rect [<id>]    screen rectangle of the control, or of the dialog:
//                        left top width height
//   probe caption        a point on the dialog's caption: x y
//   probe title          the dialog's caption
//   probe window <title> exits 0 when a window with that caption exists
//   probe close          posts WM_CLOSE to the dialog
// Exits 2 while no dialog is there, so callers can poll.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

static BOOL CALLBACK FindDialog(HWND window, LPARAM found)
{
    char cls[16];
    if (GetClassNameA(window, cls, sizeof cls) && std::strcmp(cls, "#32770") == 0 &&
        GetDlgItem(window, 1242) && GetDlgItem(window, 1009)) {
        *(HWND *)found = window;
        return FALSE;
    }
    return TRUE;
}

int main(int argc, char **argv)
{
    if (argc < 2)
        return 64;
    if (std::strcmp(argv[1], "window") == 0 && argc > 2)
        return FindWindowA(nullptr, argv[2]) ? 0 : 1;
    HWND dialog = nullptr;
    EnumWindows(FindDialog, (LPARAM)&dialog);
    if (!dialog)
        return 2;
    const char *command = argv[1];
    HWND control = argc > 2 ? GetDlgItem(dialog, std::atoi(argv[2])) : nullptr;
    if (std::strcmp(command, "text") == 0 && control) {
        char text[1024] = {};
        SendMessageA(control, WM_GETTEXT, sizeof text, (LPARAM)text);
        std::printf("%s\n", text);
    } else if (std::strcmp(command, "enabled") == 0 && control) {
        std::printf("%d\n", IsWindowEnabled(control) ? 1 : 0);
    } else if (std::strcmp(command, "rect") == 0 && (control || argc == 2)) {
        RECT r;
        GetWindowRect(control ? control : dialog, &r);
        std::printf("%ld %ld %ld %ld\n", r.left, r.top, r.right - r.left, r.bottom - r.top);
    } else if (std::strcmp(command, "caption") == 0) {
        RECT r;
        GetWindowRect(dialog, &r);
        std::printf("%ld %ld\n", (r.left + r.right) / 2,
                    r.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2);
    } else if (std::strcmp(command, "title") == 0) {
        char text[256] = {};
        SendMessageA(dialog, WM_GETTEXT, sizeof text, (LPARAM)text);
        std::printf("%s\n", text);
    } else if (std::strcmp(command, "close") == 0) {
        PostMessageA(dialog, WM_CLOSE, 0, 0);
    } else {
        return 64;
    }
    return 0;
}
