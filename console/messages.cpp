// The command-line programs' messages on standard error.
#include "console/messages.h"

#include <stdio.h>
#include <string.h>

// The bytes at p as they are shown, into shown (up to 9 bytes with its 0);
// returns how many bytes of p that is.
static int EscapeNext(const unsigned char *p, char shown[9])
{
    if (*p < 0x20 || *p == 0x7F) {
        snprintf(shown, 9, "\\%03o", *p);
        return 1;
    }
    if (*p == 0xC2 && p[1] >= 0x80 && p[1] <= 0x9F) {
        snprintf(shown, 9, "\\%03o\\%03o", p[0], p[1]);
        return 2;
    }
    shown[0] = (char)*p;
    shown[1] = '\0';
    return 1;
}

void PrintEscaped(const char *text, FILE *err)
{
    char shown[9];
    for (const unsigned char *p = (const unsigned char *)text; *p;) {
        p += EscapeNext(p, shown);
        fputs(shown, err);
    }
}

void Escape(const char *text, char *out, int size)
{
    char shown[9];
    int length = 0;
    out[0] = '\0';
    for (const unsigned char *p = (const unsigned char *)text; *p;) {
        p += EscapeNext(p, shown);
        int n = (int)strlen(shown);
        if (length + n >= size)
            break;
        memcpy(out + length, shown, (size_t)n + 1);
        length += n;
    }
}

void ProgramLine(FILE *err, const char *program, const char *kind, const char *name,
                 const char *reason, const char *value)
{
    fprintf(err, "%s: %s", program, kind);
    PrintEscaped(name, err);
    fprintf(err, ": %s", reason);
    if (value) {
        fputs(": '", err);
        PrintEscaped(value, err);
        fputc('\'', err);
    }
    fputc('\n', err);
}

void UsageError(FILE *err, const char *name, const char *reason, const char *value)
{
    ProgramLine(err, "ondrel-cli", "", name, reason, value);
}

void UsageWarning(FILE *err, const char *name, const char *reason, const char *value)
{
    ProgramLine(err, "ondrel-cli", "warning: ", name, reason, value);
}

static void FileLine(FILE *err, const char *kind, const char *name, const char *path,
                     const char *reason)
{
    fprintf(err, "ondrel-cli: %s", kind);
    PrintEscaped(name, err);
    fputs(": '", err);
    PrintEscaped(path, err);
    // A reason may hold the system's or the libraries' words.
    fputs("': ", err);
    PrintEscaped(reason, err);
    fputc('\n', err);
}

void FileError(FILE *err, const char *name, const char *path, const char *reason)
{
    FileLine(err, "", name, path, reason);
}

void FileWarning(FILE *err, const char *name, const char *path, const char *reason)
{
    FileLine(err, "warning: ", name, path, reason);
}

void PrintHelpEntry(const char *left, const char *help, int column, FILE *out)
{
    // A name and value too long for the column stand on a line of their own.
    if ((int)strlen(left) + 2 > column)
        fprintf(out, "%s\n%*s", left, column, "");
    else
        fprintf(out, "%-*s", column, left);
    for (const char *line = help; *line;) {
        int length = (int)strcspn(line, "\n");
        fprintf(out, "%.*s\n", length, line);
        line += length;
        if (*line) {
            ++line;
            fprintf(out, "%*s", column, "");
        }
    }
}

void TryHelp(FILE *err) { fputs("Try 'ondrel-cli --help' for more information.\n", err); }

int EditDistance(const char *a, const char *b, int limit)
{
    // Texts that differ more in length are farther apart than the limit;
    // option names are short, so every other pair fits the table.
    const int MAX = 64;
    int m = (int)strlen(a), n = (int)strlen(b);
    if (m - n > limit || n - m > limit || m >= MAX || n >= MAX)
        return limit + 1;
    int d[MAX][MAX];
    for (int i = 0; i <= m; ++i)
        d[i][0] = i;
    for (int j = 0; j <= n; ++j)
        d[0][j] = j;
    for (int i = 1; i <= m; ++i) {
        for (int j = 1; j <= n; ++j) {
            int best = d[i - 1][j - 1] + (a[i - 1] != b[j - 1]);
            if (d[i - 1][j] + 1 < best)
                best = d[i - 1][j] + 1;
            if (d[i][j - 1] + 1 < best)
                best = d[i][j - 1] + 1;
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1] &&
                d[i - 2][j - 2] + 1 < best)
                best = d[i - 2][j - 2] + 1;
            d[i][j] = best;
        }
    }
    return d[m][n] > limit ? limit + 1 : d[m][n];
}
