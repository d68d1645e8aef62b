// The commands that use the library much as a host does: each opens its
// documents by handle, reaches sections and keys by position and deletes or
// stores through the handle. They still reach into the document behind the
// handle for its character set and to read a change back.
#ifndef TAMSEL_TOOLS_TAMSEL_HOST_COMMANDS_H
#define TAMSEL_TOOLS_TAMSEL_HOST_COMMANDS_H

#include "tools/tamsel/Arguments.h"

int RunGetSection(const Invocation& call);
int RunList(const Invocation& call);
int RunDump(const Invocation& call);
int RunDel(const Invocation& call);
int RunMerge(const Invocation& call);

#endif
