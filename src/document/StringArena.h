// The strings of one parse, taken from a few large blocks instead of one
// allocation each: a parse takes no allocation per line for its strings, and
// freeing the document frees the blocks, not every string. A string a store
// puts in its place is allocated on its own, and freed on its own when it is
// replaced in turn (Holds tells the two apart), so that storing again and
// again does not grow the document.
#ifndef TAMSEL_DOCUMENT_STRING_ARENA_H
#define TAMSEL_DOCUMENT_STRING_ARENA_H

#include <stddef.h>

#include <vector>

class StringArena {
public:
    StringArena() = default;
    StringArena(const StringArena&) = delete;
    StringArena& operator=(const StringArena&) = delete;
    ~StringArena() { Clear(); }

    // Room for units wide characters, valid until Clear.
    wchar_t* Take(size_t units);
    bool Holds(const wchar_t* string) const;
    void Clear();

private:
    struct Block {
        wchar_t* begin;
        wchar_t* end;
    };
    std::vector<Block> blocks_;  // in the order of their addresses
    wchar_t* next_ = nullptr;    // the free part of the block taken last
    wchar_t* limit_ = nullptr;
    size_t taken_ = 0;  // units of all blocks, which sets the next one's size
};

#endif
