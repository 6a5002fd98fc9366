/* The floor of a command-line run: a C program that prints one line. */
#include <stdio.h>

int main(void)
{
    puts("2124.188");
    return 0;
}
