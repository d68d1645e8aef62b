// The commands that walk a document's sections and keys by position (get of
// a whole section, list, dump, merge) and that delete (del).
#ifndef TAMSEL_TOOLS_TAMSEL_HOST_COMMANDS_H
#define TAMSEL_TOOLS_TAMSEL_HOST_COMMANDS_H

#include "tools/tamsel/Arguments.h"

int RunGetSection(const Invocation& call);
int RunList(const Invocation& call);
int RunDump(const Invocation& call);
int RunDel(const Invocation& call);
int RunMerge(const Invocation& call);

#endif
