/* The program's version: the one place it is written. Used by the resource
   script for the version record and the manifest. */
#ifndef ONDREL_VERSION_H
#define ONDREL_VERSION_H

#define ONDREL_VERSION_BINARY 1,0,0,0
#define ONDREL_VERSION_TEXT "1.0.0.0"
#define ONDREL_DESCRIPTION "Ondrel video bit rate calculator"
#define ONDREL_COMPANY "Ondrel developers"
/* The day this version was released, for the manual page. */
#define ONDREL_VERSION_DATE "2026-12-24"
#define ONDREL_COPYRIGHT "Copyright (c) 2026 the Ondrel developers"
#define ONDREL_LICENCE "MIT License"
/* What --version prints for each of the command-line programs. */
#define ONDREL_VERSION_NOTICE(program) \
    program " " ONDREL_VERSION_TEXT "\n" ONDREL_COPYRIGHT "\n" "Released under the " ONDREL_LICENCE ".\n"

#endif
