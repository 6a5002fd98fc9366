// How ondrel-cli reads an option's name that is not whole: a prefix that
// named one option before a later one came keeps that meaning, and a name
// that is none is answered with the nearest one.
#pragma once

#include <getopt.h>
#include <stdio.h>

// Room for those prefixes: one per character of each later option's name.
const int MAX_KEPT_PREFIXES = 64;
const int KEPT_PREFIX_SIZE = 32;

// Those prefixes as entries of getopt_long's table after count; their
// number. getopt_long takes an exact name before any prefix.
int KeepPrefixes(struct option *table, int count, char names[][KEPT_PREFIX_SIZE]);

// Why getopt_long refused the long option in this argument; true when it
// names no option at all.
bool LongOptionError(const char *argument, FILE *err);
