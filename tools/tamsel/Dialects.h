// The dialects command: the rules of every dialect the library knows.
#ifndef TAMSEL_TOOLS_TAMSEL_DIALECTS_H
#define TAMSEL_TOOLS_TAMSEL_DIALECTS_H

#include "tools/tamsel/Arguments.h"

int RunDialects(const Invocation& call);

#endif
