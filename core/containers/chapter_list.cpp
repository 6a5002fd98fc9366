/*
 * Sizes the titles and spaces the starts of generated chapters.
 */
#include "core/containers/chapter_list.h"

#include "core/containers/ebml_widths.h"

static const double TITLE_WORD_BYTES = 8; // "Chapter "
static const double TITLE_MIN_DIGITS = 2;

double ChapterTitleBytes(int i)
{
    double digits = Digits(i + 1);
    // Chapter 98 is titled 99, 10 bytes; chapter 99 is titled 100, 11 bytes.
    return TITLE_WORD_BYTES + (digits > TITLE_MIN_DIGITS ? digits : TITLE_MIN_DIGITS);
}

double ChapterStartSeconds(int i, int count, double seconds)
{
    return count > 0 ? seconds * i / count : 0;
}
