#pragma once
// A read-only view of one of the program's static resource tables, usable in a range-for.
#include <cstddef>

template <typename T>
struct RESOURCE_LIST {
    const T* data = nullptr;
    size_t count = 0;

    const T* begin() const { return data; }
    const T* end() const { return data + count; }
};
