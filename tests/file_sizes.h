// Files of these sizes, and what a size field shows for one: its bytes / 1024
// with three decimals. Every front end's test of file sizes reads this table;
// tests/web/page_test.py parses the rows, so keep one to a line in this form.
#pragma once

struct FileSizeRow {
    unsigned long long bytes;
    const char *kb;
    const char *name; // a name to make the file under (UTF-8)
};

inline const FileSizeRow FILE_SIZES[] = {
    {0, "0.000", "empty.ac3"},
    {1000, "0.977", "\u0437\u0432\u0443\u043a-\u97f3\u58f0.wav"}, // outside any one code page
    {5000, "4.883", "abcd-ef.wav"},
    {1048576, "1024.000", "with space.ac3"},
    {4294967296, "4194304.000", "four-gib.wav"}, // beyond 32 bits
    {5368709121, "5242880.001", "five-gib.mp3"},
    {5368709632, "5242880.500", "big.wav"},
};
