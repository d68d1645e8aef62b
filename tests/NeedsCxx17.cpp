// tamsel.hpp compiled as C++14: it must stop with its own message.
#include <tamsel.hpp>
