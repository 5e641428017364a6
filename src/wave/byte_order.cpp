#include "wave/byte_order.h"

#include <cstring>

// Doubles are stored as their IEEE-754 bit pattern, low byte first.
double GetF64LE(const uint8_t* p)
{
    const uint64_t bits = GetU64LE(p);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

void PutF64LE(uint8_t* p, double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    PutU64LE(p, bits);
}
