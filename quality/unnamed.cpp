/*
 * Steps the caller's seed and scales it in 64 bits, since seed times range can exceed 32 bits.
 */
#include "quality/unnamed.h"

std::uint32_t NextRandom(std::uint32_t& seed, std::uint32_t range) {
    seed = seed * 134775813u + 1u; // unsigned: wraps modulo 2^32
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(seed) * range) >> 32);
}

QString UnnamedTypeName(std::uint32_t& seed) {
    return QStringLiteral("unnamed %1").arg(NextRandom(seed, 100000));
}
